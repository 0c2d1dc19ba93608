/*
 * Makes one test's directory under /tmp with mkdtemp, builds paths inside it and lists its
 * entries, with helpers that read or write whole files as raw bytes.
 */
#pragma once
// A private temporary folder for one test, removed with everything in it afterwards.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/vestrik-test-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_path = made;
    }
    ~TempFolder()
    {
        // When mkdtemp failed, m_path stays empty and nothing is removed.
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    // Not copyable, so only one object owns the folder and removes it once.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return m_path + "/" + name; }
    // Names of the files in the folder.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string m_path;
};

inline std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // trunc drops any earlier content before the bytes are written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
