// SPDX-License-Identifier: MIT
#include "ply.h"

#include "OvAtomicFile.h"

#include <bit>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <locale.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

struct t_ply_property_
{
    std::string name;
    e_ply_type type = PLY_LIST;
    e_ply_type length_type = PLY_LIST;
    e_ply_type value_type = PLY_LIST;
    p_ply_read_cb read_cb = nullptr;
    void* pdata = nullptr;
    long idata = 0;
    size_t position = 0; // index in its element's list: the next one is found at once
};

struct t_ply_element_
{
    std::string name;
    long ninstances = 0;
    size_t position = 0; // index in the handle's list
    // A deque keeps the addresses handed out as p_ply_property stable while properties are added.
    std::deque<t_ply_property_> properties;
};

struct t_ply_argument_
{
    p_ply_element element = nullptr;
    long instance_index = 0;
    p_ply_property property = nullptr;
    long length = 0;
    long value_index = 0;
    double value = 0.0;
    void* pdata = nullptr;
    long idata = 0;
};

namespace {

// Closes the files the library opened itself; a caller's stream stays open.
struct FileCloser
{
    bool owned = true;
    void operator()(FILE* file) const
    {
        if (owned)
            std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct LocaleFree
{
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

// A failure found inside the library. The public function that catches it reports
// it once through the error callback and returns at once.
struct PlyFailure
{
    std::string message;
};

[[noreturn]] void Fail(std::string message)
{
    throw PlyFailure {std::move(message)};
}

constexpr size_t kBufferSize = size_t(1) << 16;
constexpr size_t kWordLimit = 256; // words must be shorter
constexpr size_t kLineLimit = 1024; // comment and obj_info texts must be shorter

const char* const kTypeNames[] = {"int8",  "uint8", "int16",  "uint16", "int32", "uint32", "float32", "float64", "char",
                                  "uchar", "short", "ushort", "int",    "uint",  "float",  "double",  "list"};

// The eight storage kinds; the types 8 to 15 are other spellings of 0 to 7.
enum class Kind
{
    Int8,
    Uint8,
    Int16,
    Uint16,
    Int32,
    Uint32,
    Float32,
    Float64
};

Kind KindOf(e_ply_type type)
{
    return static_cast<Kind>(static_cast<int>(type) % 8);
}

bool IsScalarType(int type)
{
    return type >= PLY_INT8 && type < PLY_LIST;
}

size_t SizeOf(Kind kind)
{
    static constexpr size_t sizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
    return sizes[static_cast<int>(kind)];
}

// The range a value must lie in before it is written, or before an integer is
// delivered. NaN passes the float checks (a comparison with NaN is false) and
// fails the integer ones.
bool InRange(Kind kind, double value)
{
    switch (kind) {
    case Kind::Int8:
        return value >= -128.0 && value <= 127.0;
    case Kind::Uint8:
        return value >= 0.0 && value <= 255.0;
    case Kind::Int16:
        return value >= -32768.0 && value <= 32767.0;
    case Kind::Uint16:
        return value >= 0.0 && value <= 65535.0;
    case Kind::Int32:
        return value >= -2147483648.0 && value <= 2147483647.0;
    case Kind::Uint32:
        return value >= 0.0 && value <= 4294967295.0;
    case Kind::Float32:
        return !(value < -FLT_MAX || value > FLT_MAX);
    case Kind::Float64:
        return !(value < -DBL_MAX || value > DBL_MAX);
    }
    return false;
}

bool IsFloatKind(Kind kind)
{
    return kind == Kind::Float32 || kind == Kind::Float64;
}

template <typename T> T ByteSwap(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <typename T> double DecodeAs(const unsigned char* bytes, bool reverse)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    if (reverse)
        value = ByteSwap(value);
    return static_cast<double>(value);
}

double Decode(Kind kind, const unsigned char* bytes, bool reverse)
{
    switch (kind) {
    case Kind::Int8:
        return DecodeAs<int8_t>(bytes, reverse);
    case Kind::Uint8:
        return DecodeAs<uint8_t>(bytes, reverse);
    case Kind::Int16:
        return DecodeAs<int16_t>(bytes, reverse);
    case Kind::Uint16:
        return DecodeAs<uint16_t>(bytes, reverse);
    case Kind::Int32:
        return DecodeAs<int32_t>(bytes, reverse);
    case Kind::Uint32:
        return DecodeAs<uint32_t>(bytes, reverse);
    case Kind::Float32:
        return DecodeAs<float>(bytes, reverse);
    case Kind::Float64:
        return DecodeAs<double>(bytes, reverse);
    }
    return 0.0;
}

template <typename T> void EncodeAs(std::string& out, T value, bool reverse)
{
    if (reverse)
        value = ByteSwap(value);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// value has passed InRange; integers are truncated toward zero.
void EncodeBinary(std::string& out, Kind kind, double value, bool reverse)
{
    switch (kind) {
    case Kind::Int8:
        EncodeAs(out, static_cast<int8_t>(value), reverse);
        break;
    case Kind::Uint8:
        EncodeAs(out, static_cast<uint8_t>(value), reverse);
        break;
    case Kind::Int16:
        EncodeAs(out, static_cast<int16_t>(value), reverse);
        break;
    case Kind::Uint16:
        EncodeAs(out, static_cast<uint16_t>(value), reverse);
        break;
    case Kind::Int32:
        EncodeAs(out, static_cast<int32_t>(value), reverse);
        break;
    case Kind::Uint32:
        EncodeAs(out, static_cast<uint32_t>(value), reverse);
        break;
    case Kind::Float32:
        EncodeAs(out, static_cast<float>(value), reverse);
        break;
    case Kind::Float64:
        EncodeAs(out, value, reverse);
        break;
    }
}

// "%g" spellings with the digits a value needs to read back unchanged (9
// significant digits for a float, 17 for a double), independent of the C
// locale; unsigned values are printed as unsigned.
void EncodeAscii(std::string& out, Kind kind, double value)
{
    char text[64];
    std::to_chars_result result {};
    switch (kind) {
    case Kind::Float32:
        result = std::to_chars(text, text + sizeof text, static_cast<float>(value), std::chars_format::general, 9);
        break;
    case Kind::Float64:
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
        break;
    case Kind::Uint8:
    case Kind::Uint16:
    case Kind::Uint32:
        result = std::to_chars(text, text + sizeof text, static_cast<unsigned long long>(value));
        break;
    default:
        result = std::to_chars(text, text + sizeof text, static_cast<long long>(value));
        break;
    }
    out.append(text, result.ptr);
    out.push_back(' ');
}

bool IsSeparator(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Header names and texts are written verbatim, so they must not break the line structure.
bool IsValidName(const char* name)
{
    if (name == nullptr || *name == '\0' || std::strlen(name) >= kWordLimit)
        return false;
    for (const char* c = name; *c != '\0'; ++c)
        if (std::isspace(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

bool IsValidText(const char* text)
{
    return text != nullptr && std::strlen(text) < kLineLimit && std::strpbrk(text, "\r\n") == nullptr;
}

void DefaultErrorCallback(p_ply, const char* message)
{
    std::fprintf(stderr, "ply: %s\n", message);
}

enum class Access
{
    Read,
    Write
};

} // namespace

struct t_ply_
{
    Access access = Access::Read;
    e_ply_storage_mode storage = PLY_ASCII; // never PLY_DEFAULT once the mode is known
    bool reverse = false; // the file's byte order differs from the host's
    p_ply_error_cb error_cb = DefaultErrorCallback;
    long idata = 0;
    void* pdata = nullptr;
    // The file ply_create writes, replaced by ply_close; it outlives the stream into it.
    std::unique_ptr<OvAtomicFile> target;
    FilePtr file;
    std::deque<t_ply_element_> elements;
    std::deque<std::string> comments;
    std::deque<std::string> obj_infos;
    // Where the last comment and obj_info walks stood, so that walking all of
    // them stays linear.
    size_t commentWalk = 0;
    size_t objInfoWalk = 0;
    t_ply_argument_ argument;
    // Set while the error callback runs: a ply_close from inside it releases the
    // handle quietly and marks the flag, so the library never touches it again.
    bool* closedDuringReport = nullptr;

    // Reading.
    std::unique_ptr<unsigned char[]> buffer;
    size_t bufferPos = 0;
    size_t bufferEnd = 0;
    bool headerDone = false;
    bool magicLoneCr = false;
    LocalePtr cLocale;

    // Writing.
    std::string out;
    bool writeFailed = false;
    size_t writeElement = 0;
    long writeInstance = 0;
    size_t writeProperty = 0;
    long writeListIndex = -1; // -1: the list's length comes next
    long writeListLength = 0;

    // --- byte input ---------------------------------------------------------

    bool Fill()
    {
        if (bufferPos < bufferEnd)
            return true;
        bufferPos = 0;
        bufferEnd = std::fread(buffer.get(), 1, kBufferSize, file.get());
        return bufferEnd > 0;
    }

    int PeekByte() { return Fill() ? buffer[bufferPos] : -1; }
    int GetByte() { return Fill() ? buffer[bufferPos++] : -1; }

    // False when the file ends first.
    bool ReadBytes(unsigned char* target, size_t count)
    {
        if (bufferEnd - bufferPos >= count) {
            std::memcpy(target, buffer.get() + bufferPos, count);
            bufferPos += count;
            return true;
        }
        for (size_t i = 0; i < count; ++i) {
            const int c = GetByte();
            if (c < 0)
                return false;
            target[i] = static_cast<unsigned char>(c);
        }
        return true;
    }

    // The next word of the header or of an ASCII body: runs of blank, TAB, CR
    // and LF separate words; the separator after the word is left unread.
    std::string_view ReadWord(char (&word)[kWordLimit])
    {
        int c = GetByte();
        while (c >= 0 && IsSeparator(c))
            c = GetByte();
        if (c < 0)
            Fail("Unexpected end of file");
        size_t length = 0;
        for (;;) {
            if (length + 1 >= kWordLimit)
                Fail("Word too long");
            word[length++] = static_cast<char>(c);
            c = PeekByte();
            if (c < 0 || IsSeparator(c))
                break;
            ++bufferPos;
        }
        return std::string_view(word, length);
    }

    // The text of a comment or obj_info line: after the one separator that ended
    // its keyword, up to CR or LF (a CR LF pair is one line end). An empty text
    // is an empty comment, never the next line.
    std::string ReadLineText()
    {
        int c = GetByte();
        if (c < 0)
            Fail("Unexpected end of file");
        std::string text;
        if (c == ' ' || c == '\t') {
            for (c = GetByte(); c >= 0 && c != '\n' && c != '\r'; c = GetByte()) {
                if (text.size() + 1 >= kLineLimit)
                    Fail("Line too long");
                text.push_back(static_cast<char>(c));
            }
            if (c < 0)
                Fail("Unexpected end of file");
        }
        if (c == '\r' && PeekByte() == '\n')
            GetByte();
        return text;
    }

    long ReadCount()
    {
        char word[kWordLimit];
        const std::string_view text = ReadWord(word);
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (first != last && *first == '+')
            ++first;
        long count = -1;
        const auto [end, error] = std::from_chars(first, last, count);
        if (first == last || *first == '-' || error != std::errc() || end != last)
            Fail("Expected number got '" + std::string(text) + "'");
        return count;
    }

    e_ply_type ReadListPartType()
    {
        char word[kWordLimit];
        const std::string_view text = ReadWord(word);
        for (int t = 0; t < PLY_LIST; ++t)
            if (text == kTypeNames[t])
                return static_cast<e_ply_type>(t);
        Fail("Unexpected token '" + std::string(text) + "'");
    }

    void ReadProperty()
    {
        if (elements.empty())
            Fail("Unexpected token 'property'");
        char word[kWordLimit];
        const std::string_view typeWord = ReadWord(word);
        t_ply_property_ property;
        if (typeWord == "list") {
            property.type = PLY_LIST;
            property.length_type = ReadListPartType();
            property.value_type = ReadListPartType();
        } else {
            int t = 0;
            while (t < PLY_LIST && typeWord != kTypeNames[t])
                ++t;
            if (t == PLY_LIST)
                Fail("Unexpected token '" + std::string(typeWord) + "'");
            property.type = static_cast<e_ply_type>(t);
        }
        property.name = ReadWord(word);
        property.position = elements.back().properties.size();
        elements.back().properties.push_back(std::move(property));
    }

    void ReadHeader()
    {
        if (access != Access::Read || headerDone)
            Fail("Invalid arguments");
        unsigned char magic[4];
        size_t got = 0;
        for (int c; got < 4 && (c = GetByte()) >= 0;)
            magic[got++] = static_cast<unsigned char>(c);
        if (got == 0)
            Fail("Unable to read magic number from file");
        if (got < 4 || std::memcmp(magic, "ply", 3) != 0 || !std::isspace(magic[3]))
            Fail("Wrong magic number. Expected 'ply'");
        magicLoneCr = magic[3] == '\r' && PeekByte() != '\n';

        char word[kWordLimit];
        if (ReadWord(word) != "format")
            Fail("Invalid file format");
        const std::string_view mode = ReadWord(word);
        if (mode == "ascii")
            storage = PLY_ASCII;
        else if (mode == "binary_little_endian")
            storage = PLY_LITTLE_ENDIAN;
        else if (mode == "binary_big_endian")
            storage = PLY_BIG_ENDIAN;
        else
            Fail("Invalid file format");
        if (ReadWord(word) != "1.0")
            Fail("Invalid file format");
        reverse = storage != PLY_ASCII && (storage == PLY_BIG_ENDIAN) != (std::endian::native == std::endian::big);

        for (;;) {
            const std::string_view keyword = ReadWord(word);
            if (keyword == "comment") {
                comments.push_back(ReadLineText());
            } else if (keyword == "obj_info") {
                obj_infos.push_back(ReadLineText());
            } else if (keyword == "element") {
                // Made in place: moving an element would allocate for its property list twice.
                t_ply_element_& element = elements.emplace_back();
                element.position = elements.size() - 1;
                element.name = ReadWord(word);
                element.ninstances = ReadCount();
            } else if (keyword == "property") {
                ReadProperty();
            } else if (keyword == "end_header") {
                break;
            } else {
                Fail("Unexpected token '" + std::string(keyword) + "'");
            }
        }
        // The body starts after the one separator that ends "end_header"; a CR LF
        // pair counts as one, except in a file whose lines end in a lone CR, where
        // binary data may well begin with the byte 0x0A.
        const int separator = GetByte();
        if (separator == '\r' && !magicLoneCr && PeekByte() == '\n')
            GetByte();
        headerDone = true;
    }

    // --- body input ---------------------------------------------------------

    // False when the value cannot be read, or is an integer out of its type's
    // range. A float is delivered whatever its size, as a binary body delivers
    // it: "inf", "nan" and numbers beyond the type (as the type holds them, an
    // infinity) are the caller's to judge, so both encodings of the same data
    // give the same values.
    bool ReadValue(Kind kind, double& value)
    {
        if (storage != PLY_ASCII) {
            const size_t size = SizeOf(kind);
            if (bufferEnd - bufferPos >= size) {
                // The common case: decoded in place, with a copy of fixed size per type.
                value = Decode(kind, buffer.get() + bufferPos, reverse);
                bufferPos += size;
                return true;
            }
            unsigned char bytes[8];
            if (!ReadBytes(bytes, size))
                return false;
            value = Decode(kind, bytes, reverse);
            return true;
        }
        char word[kWordLimit];
        const std::string_view text = ReadWord(word);
        word[text.size()] = '\0';
        const char* first = word;
        const char* last = word + text.size();
        if (IsFloatKind(kind)) {
            char* end = nullptr;
            value = strtod_l(first, &end, cLocale.get());
            if (end != last)
                return false;
            // Rounded to single precision only when a double says it is out of
            // range, so that what fits still arrives as the double it reads as.
            if (kind == Kind::Float32 && !InRange(kind, value))
                value = strtof_l(first, nullptr, cLocale.get());
            return true;
        }
        if (*first == '+' && first + 1 != last && first[1] != '-')
            ++first;
        long long integer = 0;
        const auto [end, error] = std::from_chars(first, last, integer);
        if (error != std::errc() || end != last)
            return false;
        value = static_cast<double>(integer);
        return InRange(kind, value);
    }

    std::string ScalarError(const t_ply_element_& element, const t_ply_property_& property, long instance) const
    {
        return "Error reading '" + property.name + "' of '" + element.name + "' number " + std::to_string(instance);
    }

    void Call(t_ply_property_& property)
    {
        if (property.read_cb(&argument) == 0)
            Fail("Aborted by user");
    }

    void ReadBody()
    {
        if (access != Access::Read || !headerDone)
            Fail("Invalid arguments");
        for (t_ply_element_& element : elements) {
            // Instances without properties hold nothing: a huge count of them is no
            // reason to loop.
            if (element.properties.empty())
                continue;
            argument.element = &element;
            for (long instance = 0; instance < element.ninstances; ++instance) {
                argument.instance_index = instance;
                for (t_ply_property_& property : element.properties) {
                    argument.property = &property;
                    argument.pdata = property.pdata;
                    argument.idata = property.idata;
                    double value = 0.0;
                    if (property.type != PLY_LIST) {
                        if (!ReadValue(KindOf(property.type), value))
                            Fail(ScalarError(element, property, instance));
                        if (property.read_cb != nullptr) {
                            argument.length = 1;
                            argument.value_index = 0;
                            argument.value = value;
                            Call(property);
                        }
                        continue;
                    }
                    // A list length must be a whole number from 0 up.
                    if (!ReadValue(KindOf(property.length_type), value) || !(value >= 0.0) ||
                        value != std::trunc(value) || value > 4294967295.0)
                        Fail(ScalarError(element, property, instance));
                    const long length = static_cast<long>(value);
                    argument.length = length;
                    if (property.read_cb != nullptr) {
                        argument.value_index = -1;
                        argument.value = value;
                        Call(property);
                    }
                    const Kind valueKind = KindOf(property.value_type);
                    for (long l = 0; l < length; ++l) {
                        if (!ReadValue(valueKind, value))
                            Fail("Error reading value number " + std::to_string(l + 1) + " of '" + property.name +
                                 "' of '" + element.name + "' number " + std::to_string(instance));
                        if (property.read_cb != nullptr) {
                            argument.value_index = l;
                            argument.value = value;
                            Call(property);
                        }
                    }
                }
            }
        }
    }

    // --- output -------------------------------------------------------------

    bool FlushOut()
    {
        if (out.empty())
            return !writeFailed;
        if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
            writeFailed = true;
        out.clear();
        return !writeFailed;
    }

    void WriteHeader()
    {
        if (access != Access::Write || headerDone)
            Fail("Invalid arguments");
        static constexpr const char* modes[] = {"binary_big_endian", "binary_little_endian", "ascii"};
        std::string header = "ply\nformat ";
        header += modes[storage];
        header += " 1.0\n";
        for (const std::string& comment : comments)
            header += "comment " + comment + "\n";
        for (const std::string& info : obj_infos)
            header += "obj_info " + info + "\n";
        for (const t_ply_element_& element : elements) {
            header += "element " + element.name + " " + std::to_string(element.ninstances) + "\n";
            for (const t_ply_property_& property : element.properties) {
                if (property.type == PLY_LIST)
                    header += std::string("property list ") + kTypeNames[property.length_type] + " " +
                        kTypeNames[property.value_type] + " " + property.name + "\n";
                else
                    header += std::string("property ") + kTypeNames[property.type] + " " + property.name + "\n";
            }
        }
        header += "end_header\n";
        headerDone = true;
        out = std::move(header);
        if (!FlushOut())
            Fail("Error writing to file");
        SkipFinishedElements();
    }

    // Moves the write position past elements that hold no value at all.
    void SkipFinishedElements()
    {
        while (writeElement < elements.size() &&
               (elements[writeElement].ninstances == 0 || elements[writeElement].properties.empty()))
            ++writeElement;
    }

    void Write(double value)
    {
        if (access != Access::Write || !headerDone || writeElement >= elements.size())
            Fail("Invalid arguments");
        t_ply_element_& element = elements[writeElement];
        t_ply_property_& property = element.properties[writeProperty];
        const bool isList = property.type == PLY_LIST;
        const bool isLength = isList && writeListIndex < 0;
        const e_ply_type type = !isList ? property.type : isLength ? property.length_type : property.value_type;
        const Kind kind = KindOf(type);
        const bool valid = InRange(kind, value) && (!isLength || (value >= 0.0 && value == std::trunc(value)));
        if (valid) {
            if (storage == PLY_ASCII)
                EncodeAscii(out, kind, value);
            else
                EncodeBinary(out, kind, value, reverse);
        }
        if (!valid || (out.size() >= kBufferSize && !FlushOut())) {
            const char* driver = storage == PLY_ASCII ? "ascii output"
                : reverse                             ? "reverse binary output"
                                                      : "binary output";
            Fail("Failed writing " + property.name + " of " + element.name + " " + std::to_string(writeInstance) +
                 " (" + driver + ": " + kTypeNames[type] + ")");
        }

        bool propertyDone = true;
        if (isLength) {
            writeListLength = static_cast<long>(value);
            writeListIndex = 0;
            propertyDone = writeListLength == 0;
        } else if (isList) {
            propertyDone = ++writeListIndex == writeListLength;
        }
        if (!propertyDone)
            return;
        writeListIndex = -1;
        if (++writeProperty < element.properties.size())
            return;
        writeProperty = 0;
        if (storage == PLY_ASCII)
            out.push_back('\n');
        if (++writeInstance < element.ninstances)
            return;
        writeInstance = 0;
        ++writeElement;
        SkipFinishedElements();
    }
};

namespace {

// Reports a failure once. A ply_close on this handle from inside the callback
// releases it; after that nothing here touches it.
int Report(p_ply ply, const std::string& message)
{
    bool closed = false;
    struct Disarm
    {
        p_ply ply;
        bool& closed;
        ~Disarm()
        {
            if (!closed)
                ply->closedDuringReport = nullptr;
        }
    } disarm {ply, closed};
    ply->closedDuringReport = &closed;
    ply->error_cb(ply, message.c_str());
    return 0;
}

// Runs one public operation; a PlyFailure, or memory running out (also inside a
// read callback), becomes one report and the result 0. Anything else a callback
// throws passes through unchanged.
template <typename Fn> int Guarded(p_ply ply, Fn&& operation)
{
    if (ply == nullptr)
        return 0;
    std::string message;
    try {
        operation();
        return 1;
    } catch (PlyFailure& failure) {
        message = std::move(failure.message);
    } catch (std::bad_alloc&) {
        message = "Out of memory";
    }
    return Report(ply, message);
}

p_ply_error_cb CallbackOrDefault(p_ply_error_cb error_cb)
{
    return error_cb != nullptr ? error_cb : DefaultErrorCallback;
}

} // namespace

namespace {

// A read handle on `file` (null: the file could not be opened), or null after
// reporting why not.
p_ply OpenReader(FilePtr file, p_ply_error_cb error_cb, long idata, void* pdata)
{
    const p_ply_error_cb callback = CallbackOrDefault(error_cb);
    std::unique_ptr<t_ply_> ply(new (std::nothrow) t_ply_);
    if (ply != nullptr) {
        ply->buffer.reset(new (std::nothrow) unsigned char[kBufferSize]);
        ply->cLocale.reset(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0)));
    }
    if (ply == nullptr || ply->buffer == nullptr || ply->cLocale == nullptr) {
        callback(nullptr, "Out of memory");
        return nullptr;
    }
    ply->access = Access::Read;
    ply->error_cb = callback;
    ply->idata = idata;
    ply->pdata = pdata;
    ply->file = std::move(file);
    if (ply->file == nullptr) {
        ply.reset();
        callback(nullptr, "Unable to open file");
        return nullptr;
    }
    return ply.release();
}

} // namespace

p_ply ply_open(const char* name, p_ply_error_cb error_cb, long idata, void* pdata)
{
    return OpenReader(FilePtr(name != nullptr ? std::fopen(name, "rb") : nullptr), error_cb, idata, pdata);
}

p_ply ply_open_from_file(FILE* file, p_ply_error_cb error_cb, long idata, void* pdata)
{
    return OpenReader(FilePtr(file, FileCloser {false}), error_cb, idata, pdata);
}

int ply_read_header(p_ply ply)
{
    return Guarded(ply, [&] { ply->ReadHeader(); });
}

long ply_set_read_cb(p_ply ply, const char* element_name, const char* property_name, p_ply_read_cb read_cb, void* pdata,
                     long idata)
{
    if (ply == nullptr || element_name == nullptr || property_name == nullptr)
        return 0;
    for (t_ply_element_& element : ply->elements) {
        if (element.name != element_name)
            continue;
        for (t_ply_property_& property : element.properties) {
            if (property.name != property_name)
                continue;
            property.read_cb = read_cb;
            property.pdata = pdata;
            property.idata = idata;
            return element.ninstances;
        }
        return 0;
    }
    return 0;
}

int ply_read(p_ply ply)
{
    return Guarded(ply, [&] { ply->ReadBody(); });
}

int ply_get_argument_element(p_ply_argument argument, p_ply_element* element, long* instance_index)
{
    if (argument == nullptr)
        return 0;
    if (element != nullptr)
        *element = argument->element;
    if (instance_index != nullptr)
        *instance_index = argument->instance_index;
    return 1;
}

int ply_get_argument_property(p_ply_argument argument, p_ply_property* property, long* length, long* value_index)
{
    if (argument == nullptr)
        return 0;
    if (property != nullptr)
        *property = argument->property;
    if (length != nullptr)
        *length = argument->length;
    if (value_index != nullptr)
        *value_index = argument->value_index;
    return 1;
}

int ply_get_argument_user_data(p_ply_argument argument, void** pdata, long* idata)
{
    if (argument == nullptr)
        return 0;
    if (pdata != nullptr)
        *pdata = argument->pdata;
    if (idata != nullptr)
        *idata = argument->idata;
    return 1;
}

double ply_get_argument_value(p_ply_argument argument)
{
    return argument != nullptr ? argument->value : 0.0;
}

int ply_get_ply_user_data(p_ply ply, void** pdata, long* idata)
{
    if (ply == nullptr)
        return 0;
    if (pdata != nullptr)
        *pdata = ply->pdata;
    if (idata != nullptr)
        *idata = ply->idata;
    return 1;
}

namespace {

// The item after `last` in a deque (the first when last is null), or null. Each
// item knows its position, so a walk over all of them is linear; an item of
// another list gives null.
template <typename T> T* NextIn(std::deque<T>& items, const T* last)
{
    if (last == nullptr)
        return items.empty() ? nullptr : &items.front();
    const size_t i = last->position;
    if (i + 1 >= items.size() || &items[i] != last)
        return nullptr;
    return &items[i + 1];
}

// The same for texts, which carry no position: `walk` remembers where the last
// answer stood, so walking them in order is linear too.
const char* NextText(std::deque<std::string>& texts, const char* last, size_t& walk)
{
    if (last == nullptr) {
        walk = 0;
        return texts.empty() ? nullptr : texts.front().c_str();
    }
    size_t i = walk < texts.size() && texts[walk].c_str() == last ? walk : texts.size();
    for (size_t k = 0; i == texts.size() && k < texts.size(); ++k)
        if (texts[k].c_str() == last)
            i = k;
    if (i + 1 >= texts.size())
        return nullptr;
    walk = i + 1;
    return texts[walk].c_str();
}

} // namespace

p_ply_element ply_get_next_element(p_ply ply, p_ply_element last)
{
    return ply != nullptr ? NextIn(ply->elements, last) : nullptr;
}

int ply_get_element_info(p_ply_element element, const char** name, long* ninstances)
{
    if (element == nullptr)
        return 0;
    if (name != nullptr)
        *name = element->name.c_str();
    if (ninstances != nullptr)
        *ninstances = element->ninstances;
    return 1;
}

p_ply_property ply_get_next_property(p_ply_element element, p_ply_property last)
{
    return element != nullptr ? NextIn(element->properties, last) : nullptr;
}

int ply_get_property_info(p_ply_property property, const char** name, e_ply_type* type, e_ply_type* length_type,
                          e_ply_type* value_type)
{
    if (property == nullptr)
        return 0;
    const bool isList = property->type == PLY_LIST;
    if (name != nullptr)
        *name = property->name.c_str();
    if (type != nullptr)
        *type = property->type;
    if (length_type != nullptr)
        *length_type = isList ? property->length_type : static_cast<e_ply_type>(-1);
    if (value_type != nullptr)
        *value_type = isList ? property->value_type : static_cast<e_ply_type>(-1);
    return 1;
}

const char* ply_get_next_comment(p_ply ply, const char* last)
{
    return ply != nullptr ? NextText(ply->comments, last, ply->commentWalk) : nullptr;
}

const char* ply_get_next_obj_info(p_ply ply, const char* last)
{
    return ply != nullptr ? NextText(ply->obj_infos, last, ply->objInfoWalk) : nullptr;
}

namespace {

// A write handle on `file` (null: the file could not be created), or null after
// reporting why not.
p_ply CreateWriter(FilePtr file, e_ply_storage_mode storage_mode, p_ply_error_cb error_cb, long idata, void* pdata)
{
    const p_ply_error_cb callback = CallbackOrDefault(error_cb);
    if (storage_mode < PLY_BIG_ENDIAN || storage_mode > PLY_DEFAULT) {
        callback(nullptr, "Invalid arguments");
        return nullptr;
    }
    std::unique_ptr<t_ply_> ply(new (std::nothrow) t_ply_);
    if (ply == nullptr) {
        callback(nullptr, "Out of memory");
        return nullptr;
    }
    ply->access = Access::Write;
    ply->error_cb = callback;
    ply->idata = idata;
    ply->pdata = pdata;
    if (storage_mode == PLY_DEFAULT)
        storage_mode = std::endian::native == std::endian::big ? PLY_BIG_ENDIAN : PLY_LITTLE_ENDIAN;
    ply->storage = storage_mode;
    ply->reverse =
        storage_mode != PLY_ASCII && (storage_mode == PLY_BIG_ENDIAN) != (std::endian::native == std::endian::big);
    ply->file = std::move(file);
    if (ply->file == nullptr) {
        ply.reset();
        callback(nullptr, "Unable to create file");
        return nullptr;
    }
    return ply.release();
}

} // namespace

p_ply ply_create(const char* name, e_ply_storage_mode storage_mode, p_ply_error_cb error_cb, long idata, void* pdata)
{
    if (storage_mode < PLY_BIG_ENDIAN || storage_mode > PLY_DEFAULT) {
        CallbackOrDefault(error_cb)(nullptr, "Invalid arguments");
        return nullptr;
    }
    // The file is written beside its name and replaces it only when ply_close
    // finds that every byte arrived, so a failed write never harms an earlier file.
    auto target = std::make_unique<OvAtomicFile>();
    FilePtr file(name != nullptr && target->Create(name) ? target->OpenStream() : nullptr);
    const p_ply ply = CreateWriter(std::move(file), storage_mode, error_cb, idata, pdata);
    if (ply != nullptr)
        ply->target = std::move(target);
    return ply;
}

p_ply ply_create_to_file(FILE* file, e_ply_storage_mode storage_mode, p_ply_error_cb error_cb, long idata, void* pdata)
{
    return CreateWriter(FilePtr(file, FileCloser {false}), storage_mode, error_cb, idata, pdata);
}

namespace {

// Header descriptions can only be added to a write handle before its header is written.
void CheckAddable(p_ply ply)
{
    if (ply->access != Access::Write || ply->headerDone)
        Fail("Invalid arguments");
}

void AddProperty(p_ply ply, const char* name, e_ply_type type, e_ply_type length_type, e_ply_type value_type)
{
    CheckAddable(ply);
    const bool isList = type == PLY_LIST;
    if (ply->elements.empty() || !IsValidName(name) || (!isList && !IsScalarType(type)) ||
        (isList && (!IsScalarType(length_type) || !IsScalarType(value_type))))
        Fail("Invalid arguments");
    t_ply_property_ property;
    property.name = name;
    property.type = type;
    property.length_type = isList ? length_type : PLY_LIST;
    property.value_type = isList ? value_type : PLY_LIST;
    property.position = ply->elements.back().properties.size();
    ply->elements.back().properties.push_back(std::move(property));
}

} // namespace

int ply_add_element(p_ply ply, const char* name, long ninstances)
{
    return Guarded(ply, [&] {
        CheckAddable(ply);
        if (!IsValidName(name) || ninstances < 0)
            Fail("Invalid arguments");
        t_ply_element_ element;
        element.name = name;
        element.ninstances = ninstances;
        element.position = ply->elements.size();
        ply->elements.push_back(std::move(element));
    });
}

int ply_add_property(p_ply ply, const char* name, e_ply_type type, e_ply_type length_type, e_ply_type value_type)
{
    return Guarded(ply, [&] { AddProperty(ply, name, type, length_type, value_type); });
}

int ply_add_scalar_property(p_ply ply, const char* name, e_ply_type type)
{
    return Guarded(ply, [&] {
        if (!IsScalarType(type))
            Fail("Invalid arguments");
        AddProperty(ply, name, type, PLY_LIST, PLY_LIST);
    });
}

int ply_add_list_property(p_ply ply, const char* name, e_ply_type length_type, e_ply_type value_type)
{
    return Guarded(ply, [&] { AddProperty(ply, name, PLY_LIST, length_type, value_type); });
}

int ply_add_comment(p_ply ply, const char* comment)
{
    return Guarded(ply, [&] {
        CheckAddable(ply);
        if (!IsValidText(comment))
            Fail("Invalid arguments");
        ply->comments.emplace_back(comment);
    });
}

int ply_add_obj_info(p_ply ply, const char* obj_info)
{
    return Guarded(ply, [&] {
        CheckAddable(ply);
        if (!IsValidText(obj_info))
            Fail("Invalid arguments");
        ply->obj_infos.emplace_back(obj_info);
    });
}

int ply_write_header(p_ply ply)
{
    return Guarded(ply, [&] { ply->WriteHeader(); });
}

int ply_write(p_ply ply, double value)
{
    return Guarded(ply, [&] { ply->Write(value); });
}

int ply_close(p_ply ply)
{
    if (ply == nullptr)
        return 0;
    std::unique_ptr<t_ply_> owned(ply);
    bool* const closedDuringReport = owned->closedDuringReport;
    if (closedDuringReport != nullptr)
        *closedDuringReport = true;
    if (owned->access == Access::Read)
        return 1;

    // Everything declared must have been written, and every byte must reach the file.
    bool ok = owned->headerDone && owned->writeElement >= owned->elements.size();
    ok = owned->FlushOut() && ok;
    const bool ownsFile = owned->file.get_deleter().owned;
    FILE* file = owned->file.release();
    ok = std::fflush(file) == 0 && ok;
    if (ownsFile)
        ok = std::fclose(file) == 0 && ok;
    if (owned->target != nullptr)
        ok = ok && owned->target->Commit();
    const p_ply_error_cb callback = owned->error_cb;
    owned.reset();
    // Inside a report the failure being reported already stands: one message per failure.
    if (!ok && closedDuringReport == nullptr)
        callback(nullptr, "Error closing up");
    return ok ? 1 : 0;
}
