// SPDX-License-Identifier: MIT
#include "OvSettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "OvAtomicFile.h"
#include "OvCodePage.h"

namespace {

// A settings file beyond this size is taken as damaged.
constexpr size_t kMaxFileBytes = 4 << 20;

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // Only a regular file is read; anything else counts as unreadable, and Load then sees no
    // settings.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char chunk[65536];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than taken as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file (0) is success; an error (-1) fails the whole read.
            ok = n == 0;
            break;
        }
        contents.append(chunk, static_cast<size_t>(n));
        // Reading stops with failure as soon as the contents pass kMaxFileBytes (4 MiB).
        ok = contents.size() <= kMaxFileBytes;
    }
    ::close(fd);
    return ok;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted string at text[i] (which is '"'); i ends after the closing quote.
bool ParseQuoted(const std::string& text, size_t& i, std::string& out)
{
    if (i >= text.size() || text[i] != '"')
        return false;
    out.clear();
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the string unterminated.
        if (++i >= text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Both hex digits must lie inside the text; i then moves onto the second, and the
            // loop's ++i resumes after the escape.
            if (i + 2 >= text.size())
                return false;
            const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        // Any other escape makes the whole string invalid, so its line is skipped.
        default:
            return false;
        }
    }
    // The text ended with no closing quote.
    return false;
}

void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes become \x escapes that ParseQuoted turns back, byte 0x01 as \x01
            // for instance; bytes from 0x80 up are written raw, so UTF-8 names stay readable.
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// "01,ab,ff" (possibly empty) into bytes.
bool ParseHexBytes(const std::string& text, std::string& bytes)
{
    bytes.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (i + 2 > text.size())
            return false;
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        // After each pair there must be a comma or the end: "01,ab" passes, while "01ab" and "01,"
        // fail.
        if (i < text.size() && text[i++] != ',')
            return false;
        if (i == text.size() && text.back() == ',')
            return false;
    }
    return true;
}

// The value after "=": a string, dword:XXXXXXXX, hex:.. or hex(N):..
bool ParseValue(const std::string& text, OvSettingsValue& value)
{
    if (!text.empty() && text[0] == '"') {
        size_t i = 0;
        std::string decoded;
        // The closing quote must end the value; any text after it rejects the line.
        if (!ParseQuoted(text, i, decoded) || i != text.size())
            return false;
        value.type = kOvSettingsString;
        // String values are held with one terminating NUL byte, which FormatValue drops again on
        // writing.
        value.bytes = decoded + '\0';
        return true;
    }
    if (text.rfind("dword:", 0) == 0) {
        const std::string digits = text.substr(6);
        // Exactly eight hex digits: "dword:0000012c" becomes the bytes 2c 01 00 00, least
        // significant first.
        if (digits.size() != 8)
            return false;
        uint32_t number = 0;
        for (const char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            number = number * 16 + static_cast<uint32_t>(d);
        }
        value.type = kOvSettingsDword;
        value.bytes.clear();
        for (int k = 0; k < 4; ++k)
            value.bytes += static_cast<char>((number >> (8 * k)) & 0xFF);
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        value.type = kOvSettingsBinary;
        return ParseHexBytes(text.substr(4), value.bytes);
    }
    if (text.rfind("hex(", 0) == 0) {
        const size_t close = text.find("):");
        // Between "hex(" and "):" there must be one to eight characters, so close lies from 5 to
        // 12.
        if (close == std::string::npos || close == 4 || close > 12)
            return false;
        uint64_t type = 0;
        for (size_t k = 4; k < close; ++k) {
            const int d = HexDigit(text[k]);
            if (d < 0)
                return false;
            type = type * 16 + static_cast<uint64_t>(d);
        }
        if (type > UINT32_MAX)
            return false;
        // The digits give the type as a number; any value that fits in 32 bits is kept.
        value.type = static_cast<OvSettingsType>(type);
        return ParseHexBytes(text.substr(close + 2), value.bytes);
    }
    return false;
}

std::string FormatValue(const OvSettingsValue& value)
{
    std::string out;
    if (value.type == kOvSettingsString) {
        std::string text = value.bytes;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        AppendQuoted(out, text);
        return out;
    }
    // A DWORD whose bytes are not exactly four is written in the hex(N) form below.
    if (value.type == kOvSettingsDword && value.bytes.size() == 4) {
        uint32_t number = 0;
        for (int k = 3; k >= 0; --k)
            number = number << 8 | static_cast<unsigned char>(value.bytes[static_cast<size_t>(k)]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return text;
    }
    char prefix[24];
    if (value.type == kOvSettingsBinary)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<uint32_t>(value.type));
    out = prefix;
    for (size_t k = 0; k < value.bytes.size(); ++k) {
        char byte[4];
        // Bytes are joined by commas with none before the first, the form ParseHexBytes accepts.
        std::snprintf(byte, sizeof byte, k ? ",%02x" : "%02x", static_cast<unsigned char>(value.bytes[k]));
        out += byte;
    }
    return out;
}

std::string Trimmed(const std::string& text)
{
    size_t first = 0, last = text.size();
    // Carriage returns are trimmed too, so lines of a file with CRLF endings parse the same.
    while (first < last && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

bool SameName(const std::string& a, const std::string& b)
{
    return CompareNoCase(a, b) == 0;
}

// The last section named keyPath, appended when there is none.
template <typename Section> Section& SectionNamed(std::vector<Section>& sections, const std::string& keyPath)
{
    Section* found = nullptr;
    for (Section& existing : sections)
        if (SameName(existing.keyPath, keyPath))
            found = &existing;
    if (!found) {
        // Appending may move the vector's sections, so a Section reference taken earlier must not
        // be used after this call.
        sections.push_back({keyPath, {}});
        found = &sections.back();
    }
    return *found;
}

// Gives the value to every entry of the section with this name; appends an
// entry when there is none.
template <typename Section> void SetEntry(Section& section, const std::string& name, const OvSettingsValue& value)
{
    bool replaced = false;
    for (auto& entry : section.entries)
        if (SameName(entry.name, name)) {
            entry.value = value;
            replaced = true;
        }
    // Names compare ignoring ASCII case, so "Size" replaces the value of an entry named "size",
    // and the entry keeps its old spelling.
    if (!replaced)
        section.entries.push_back({name, value});
}

// Two programs that write at once would each rewrite the file from what they
// read before the other's change; a lock file beside it makes their
// read-change-write steps take turns. Without a lock file the write goes ahead.
class WriteLock
{
public:
    explicit WriteLock(const std::string& settingsPath)
        : fd(::open((settingsPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600))
    {
        // flock is retried only when a signal interrupts it; when the lock file could not be
        // opened, or on any other error, the constructor returns without the lock.
        while (fd >= 0 && flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~WriteLock()
    {
        // Closing the descriptor releases the lock.
        if (fd >= 0)
            ::close(fd);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd;
};

// The settings folder; its last level is private to the user (0700).
void MakeFolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        return;
    std::error_code ignored;
    // Parents are made with default permissions; only the last level is created with 0700, and an
    // existing folder keeps its mode.
    std::filesystem::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // Without HOME the password database gives the home folder, and "/" is the last resort.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

} // namespace

OvSettingsStore::OvSettingsStore(std::string settingsFilePath) : filePath(std::move(settingsFilePath)) {}

std::string OvSettingsStore::DefaultFilePath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise the file goes under the home
    // folder's .config.
    std::string base = (xdg && xdg[0] == '/') ? xdg : HomeFolder() + "/.config";
    if (base.back() != '/')
        base += '/';
    return base + "Telvora/settings.ini";
}

OvSettingsStore& OvSettingsStore::User()
{
    // One store for the user's file, made on first use; every read and write still goes back to
    // the file itself.
    static OvSettingsStore store(DefaultFilePath());
    return store;
}

std::vector<OvSettingsStore::Section> OvSettingsStore::Load() const
{
    std::vector<Section> sections;
    std::string contents;
    if (!ReadWholeFile(filePath, contents))
        return sections;
    Section* section = nullptr;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        const std::string line = Trimmed(contents.substr(start, end - start));
        start = end + 1;
        // Blank lines and lines starting with ';' or '#' are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A malformed header ends the current section, so the entries after it are dropped
            // rather than added to the section before it.
            section = nullptr;
            // "[]" and headers without a closing ']' are skipped.
            if (line.size() < 3 || line.back() != ']')
                continue;
            // A repeated header continues the earlier section of the same name, ignoring case.
            section = &SectionNamed(sections, line.substr(1, line.size() - 2));
            continue;
        }
        if (!section)
            continue;
        std::string name;
        size_t i = 0;
        // '@' stands for the empty value name; otherwise the name must be a quoted string.
        if (line[0] == '@') {
            i = 1;
        } else if (!ParseQuoted(line, i, name)) {
            continue;
        }
        // The '=' must follow the name at once, since only the whole line is trimmed.
        if (i >= line.size() || line[i] != '=')
            continue;
        OvSettingsValue value;
        if (!ParseValue(line.substr(i + 1), value))
            continue;
        // A later line for the same name overwrites an earlier one, so the last value in the file
        // wins.
        SetEntry(*section, name, value);
    }
    return sections;
}

bool OvSettingsStore::Save(const std::vector<Section>& sections) const
{
    std::string text = "; Settings of Telvora's programs. Rewritten by them: edit only while none runs.\n";
    for (const Section& section : sections) {
        text += "\n[" + section.keyPath + "]\n";
        for (const Entry& entry : section.entries) {
            // An empty name is written as '@', the form Load reads back as empty.
            if (entry.name.empty())
                text += '@';
            else
                AppendQuoted(text, entry.name);
            text += '=' + FormatValue(entry.value) + '\n';
        }
    }
    OvAtomicFile file;
    // Create, Write and Commit run in order, and the first failure ends the save with false.
    return file.Create(filePath, 0600) && file.Write(text.data(), text.size()) && file.Commit();
}

bool OvSettingsStore::ReadValue(const std::string& keyPath, const std::string& valueName, OvSettingsValue& value) const
{
    // Each read loads and parses the whole file again, so it sees changes other programs have
    // saved.
    for (const Section& section : Load()) {
        if (!SameName(section.keyPath, keyPath))
            continue;
        for (const Entry& entry : section.entries)
            if (SameName(entry.name, valueName)) {
                value = entry.value;
                return true;
            }
    }
    return false;
}

bool OvSettingsStore::WriteValue(const std::string& keyPath, const std::string& valueName, const OvSettingsValue& value)
{
    // A key path is written between brackets without escapes, so it must be one non-empty line
    // that trimming leaves as it is.
    if (keyPath.empty() || keyPath.find_first_of("\r\n]") != std::string::npos || Trimmed(keyPath) != keyPath)
        return false;
    // The folder must exist before the lock file beside the settings file can be opened.
    MakeFolderOf(filePath);
    const WriteLock lock(filePath);
    // Loading after taking the lock makes the read, change and write one turn, so a change another
    // writer saved meanwhile is kept.
    std::vector<Section> sections = Load();
    SetEntry(SectionNamed(sections, keyPath), valueName, value);
    return Save(sections);
}
