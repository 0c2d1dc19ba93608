// Kept apart from the codec so that code which only reads the file needs no file writer.
#include "app/ConfigFile.h"

#include "app/Log.h"
#include "instrument/AtomicFile.h"

#include <sys/stat.h>

namespace {
// mkdir -p for the folders above the file; failures show up when the file is written.
void makeParentFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
}

} // namespace

bool saveConfigFile(const std::string& path, const ConfigWriter& writer)
{
    makeParentFolders(path);
    int error = 0;
    if (writeFileAtomically(path, writer.fileBytes(), error))
        return true;
    logMessage("Could not save config file");
    logMessage("could not write %s: %s", path.c_str(), systemErrorText(error).c_str());
    return false;
}
