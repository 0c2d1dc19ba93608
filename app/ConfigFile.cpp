/*
 * Translates configuration data to and from its file image, where every data byte 0x0A is stored
 * as 0x0D 0x0A, works out where the file lives, and loads it into a ConfigReader. The field
 * readers and writers at the end go through whichever stream g_configFile holds and do nothing
 * while it is null, so a caller installs a stream first and then calls them in file order. The
 * first read that fails ends the reader, so that field and every field after it keep their
 * defaults.
 */
#include "app/ConfigFile.h"

#include "app/Log.h"
#include "instrument/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

ConfigReader::ConfigReader(std::vector<uint8_t> fileBytes)
    : m_file(std::move(fileBytes))
{
}

// Gives one data byte and folds a stored 0x0D 0x0A into one 0x0A; for example, the image 41 0D 0A
// 0D 42 yields 41, 0A, 0D, 42.
bool ConfigReader::next(uint8_t& byte)
{
    if (m_pos >= m_file.size())
        return false;
    byte = m_file[m_pos++];
    // Only the pair 0x0D 0x0A is a stored line end; a lone 0x0D is data.
    if (byte == 0x0D && m_pos < m_file.size() && m_file[m_pos] == 0x0A) {
        byte = 0x0A;
        ++m_pos;
    }
    return true;
}

bool ConfigReader::read(void* data, size_t n)
{
    if (m_ended)
        return false;
    // The field is gathered in a temporary buffer, so a field cut short leaves the caller's data
    // untouched.
    const size_t start = m_pos;
    std::vector<uint8_t> field(n);
    for (size_t i = 0; i < n; ++i) {
        if (!next(field[i])) {
            // A field cut short is not applied, and the stream stays at its end.
            m_pos = start;
            m_ended = true;
            return false;
        }
    }
    // A zero-length read succeeds without touching data, and memcpy never gets the empty buffer's
    // pointer.
    if (n)
        std::memcpy(data, field.data(), n);
    return true;
}

bool ConfigWriter::write(const void* data, size_t n)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The data bytes 0D 0A become 0D 0D 0A, which the reader turns back into 0D 0A because the
    // first 0x0D is not followed by 0x0A.
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == 0x0A)
            m_file.push_back(0x0D);
        m_file.push_back(bytes[i]);
    }
    return true;
}

bool RecordingConfigReader::read(void* data, size_t n)
{
    // Only reads that succeed are recorded, so re-encoding the recording gives back the same
    // fields, and the same read fails at the end.
    if (!m_source.read(data, n))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_recorded.insert(m_recorded.end(), bytes, bytes + n);
    return true;
}

std::vector<uint8_t> encodeConfigBytes(const std::vector<uint8_t>& data)
{
    ConfigWriter writer;
    writer.write(data.data(), data.size());
    return writer.fileBytes();
}

std::vector<uint8_t> decodeConfigBytes(const std::vector<uint8_t>& file)
{
    ConfigReader reader(file);
    std::vector<uint8_t> out;
    uint8_t byte;
    // Reads one byte at a time until the reader reaches the end.
    while (reader.read(&byte, 1))
        out.push_back(byte);
    return out;
}

namespace {

std::string executableFolder()
{
    char buffer[4096];
    // One byte is held back, and the returned length n is used, because readlink writes no
    // terminator.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string userConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; without one the path falls back to HOME, and
    // without HOME to the current folder.
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/vestrik2012";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/.config/vestrik2012";
}

} // namespace

std::string configFilePath()
{
    const char* overridePath = std::getenv("VESTRIK_CONFIG_PATH");
    if (overridePath && overridePath[0])
        return overridePath;
    const std::string folder = executableFolder();
    // The executable's folder wins only when the process may write there, so reading and saving
    // use the same path.
    if (!folder.empty() && access(folder.c_str(), W_OK) == 0)
        return folder + "/Vestrik2012.cfg";
    return userConfigFolder() + "/Vestrik2012.cfg";
}

std::unique_ptr<ConfigReader> openConfigForReading(const std::string& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    // The buffer is the largest image size; got trims it to what the file held, and any bytes past
    // it are not read.
    std::vector<uint8_t> bytes(kConfigMaxFileBytes);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    // fclose also closes fd, which fdopen took over.
    std::fclose(file);
    if (failed)
        return nullptr;
    bytes.resize(got);
    return std::make_unique<ConfigReader>(std::move(bytes));
}

uint8_t checkedFontSize(uint8_t size)
{
    // A size of 3 or 13 becomes 8; a size of 12 is kept.
    if (size >= 4 && size <= 12)
        return size;
    logMessage("Font size %d out of range, using %d", size, kDefaultFontSize);
    return kDefaultFontSize;
}

bool readFontSize(uint8_t& size)
{
    uint8_t byte;
    if (!g_configFile || !g_configFile->read(&byte, 1))
        return false;
    size = checkedFontSize(byte);
    return true;
}

bool writeFontSize(uint8_t size) { return g_configFile && g_configFile->write(&size, 1); }

bool readAudioDevice(int32_t& position)
{
    uint8_t b[4];
    if (!g_configFile || !g_configFile->read(b, 4))
        return false;
    // Little-endian: the bytes 01 00 00 80 give 0x80000001, which is -2147483647.
    position = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool writeAudioDevice(int32_t position)
{
    const uint32_t v = static_cast<uint32_t>(position);
    const uint8_t b[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
    return g_configFile && g_configFile->write(b, 4);
}

bool readFlagByte(uint8_t& flag)
{
    uint8_t byte;
    if (!g_configFile || !g_configFile->read(&byte, 1))
        return false;
    flag = byte ? 1 : 0;
    return true;
}

bool writeFlagByte(uint8_t flag)
{
    const uint8_t byte = flag ? 1 : 0;
    return g_configFile && g_configFile->write(&byte, 1);
}

void OptionFlags::load()
{
    uint8_t* flags[4] = { &online_u8, &extended_memory_u8, &intelligent_loop_points_u8, &rx_handshake_u8 };
    // Stops at the first flag the file lacks; if the file ends after two flags, present_u8 is 2
    // and the last two flags keep their defaults.
    for (uint8_t* flag : flags) {
        if (!readFlagByte(*flag))
            return;
        ++present_u8;
    }
}

void OptionFlags::save() const
{
    // All four flags are written whatever present_u8 is.
    writeFlagByte(online_u8);
    writeFlagByte(extended_memory_u8);
    writeFlagByte(intelligent_loop_points_u8);
    writeFlagByte(rx_handshake_u8);
}
