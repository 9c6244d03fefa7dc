#include "data_access/xml_parser.h"

#include "data_access/pak_interface.h"
#include "k/io/file.h"
#include "platform/os/codepage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

namespace fw {

namespace {

bool is_space(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool is_name_end(wchar_t c) { return is_space(c) || c == L'/' || c == L'>' || c == L'=' || c == L'<'; }

std::mutex& reader_mutex()
{
    static std::mutex m;
    return m;
}

XMLParser::FileReader& file_reader()
{
    static XMLParser::FileReader reader;
    return reader;
}

// Data files come from the mounted pak archive or from the disk.
bool read_through_pak(const std::string& path, std::string& bytes)
{
    return paklib::p_read_file(path, bytes);
}

std::string lower_ascii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The encoding named by a leading declaration, lower case; empty when none.
std::string declared_encoding(std::string_view bytes)
{
    if (bytes.substr(0, 5) != "<?xml")
        return {};
    const std::size_t close = bytes.find("?>");
    if (close == std::string_view::npos)
        return {};
    const std::string decl = lower_ascii(bytes.substr(0, close));
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos)
        return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string::npos)
        return {};
    const std::size_t end = decl.find(decl[at], at + 1);
    if (end == std::string::npos)
        return {};
    return decl.substr(at + 1, end - at - 1);
}

std::wstring decode_utf16(std::string_view bytes, bool big_endian)
{
    std::wstring out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) -> char32_t {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < bytes.size()) {
            const char32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

} // namespace

const std::wstring* XMLElement::attribute(std::wstring_view name) const
{
    for (const auto& a : attributes)
        if (a.first == name)
            return &a.second;
    return nullptr;
}

void XMLElement::clear()
{
    type = TYPE_NONE;
    section.clear();
    value.clear();
    attributes.clear();
}

void XMLParser::set_file_reader(FileReader reader)
{
    std::lock_guard<std::mutex> lock(reader_mutex());
    file_reader() = std::move(reader);
}

bool XMLParser::read_file(const std::string& path, std::string& bytes)
{
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    FileReader reader;
    {
        std::lock_guard<std::mutex> lock(reader_mutex());
        reader = file_reader();
    }
    return reader ? reader(normal, bytes) : read_through_pak(normal, bytes);
}

XMLParser::XMLParser() = default;
XMLParser::~XMLParser() = default;

void XMLParser::reset()
{
    m_text.clear();
    m_pos = 0;
    m_bad_pos = 0;
    m_open.clear();
    m_section.clear();
    m_pending_end = false;
    m_utf8 = false;
    m_failed = false;
    m_done = false;
    m_error.clear();
}

bool XMLParser::open_file(const std::string& path)
{
    reset();
    m_file_name = path;
    std::string bytes;
    if (path.empty() || !read_file(path, bytes)) {
        m_done = true;
        return false;
    }
    decode(bytes);
    return true;
}

void XMLParser::set_bytes(std::string_view bytes)
{
    reset();
    m_file_name.clear();
    decode(bytes);
}

void XMLParser::decode(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        m_utf8 = true;
        m_text = platform::utf8_to_wide(bytes.substr(3));
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        m_text = decode_utf16(bytes.substr(2), false);
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
        m_text = decode_utf16(bytes.substr(2), true);
    } else {
        const std::string encoding = declared_encoding(bytes);
        std::string converted;
        if (encoding == "utf-8" || encoding == "utf8")
            m_text = platform::utf8_to_wide(bytes);
        else if (encoding == "windows-1251" || encoding == "cp1251")
            m_text = platform::cp1251_to_wide(bytes);
        else if (!encoding.empty() && platform::iconv_convert(encoding.c_str(), "UTF-8", bytes, converted))
            m_text = platform::utf8_to_wide(converted);
        else if (platform::is_valid_utf8(bytes))
            m_text = platform::utf8_to_wide(bytes);
        else
            m_text = platform::cp1251_to_wide(bytes);
    }
    // Line ends: CR LF and lone CR become LF; the first control character is noted.
    std::size_t out = 0;
    std::size_t bad = std::wstring::npos;
    const std::size_t size = m_text.size();
    wchar_t* text = m_text.data();
    for (std::size_t i = 0; i < size; ++i) {
        wchar_t c = text[i];
        if (c < 0x20) {
            if (c == L'\r') {
                if (i + 1 < size && text[i + 1] == L'\n')
                    continue;
                c = L'\n';
            } else if (c != L'\n' && c != L'\t' && bad == std::wstring::npos) {
                bad = out;
            }
        }
        text[out++] = c;
    }
    m_text.resize(out);
    m_bad_pos = bad == std::wstring::npos ? out : bad;
}

int XMLParser::current_line() const
{
    const std::size_t end = std::min(m_pos, m_text.size());
    return 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(end), L'\n'));
}

bool XMLParser::fail(const char* reason)
{
    if (!m_failed) {
        m_failed = true;
        m_error = (m_file_name.empty() ? std::string("<memory>") : m_file_name) + "(" +
                  std::to_string(current_line()) + "): " + reason;
    }
    m_done = true;
    return false;
}

// False (and the parser failed) when the item ending at end holds a control character.
bool XMLParser::usable_to(std::size_t end)
{
    if (end > m_bad_pos) {
        m_pos = m_bad_pos;
        return fail("control character in the document");
    }
    return true;
}

std::wstring XMLParser::decode_entities(std::wstring_view raw) const
{
    std::size_t i = raw.find(L'&');
    if (i == std::wstring_view::npos)
        return std::wstring(raw);
    std::wstring out;
    out.reserve(raw.size());
    out.append(raw.substr(0, i));
    while (i < raw.size()) {
        const wchar_t c = raw[i];
        if (c != L'&') {
            const std::size_t next = std::min(raw.find(L'&', i), raw.size());
            out.append(raw.substr(i, next - i));
            i = next;
            continue;
        }
        const std::size_t semi = raw.find(L';', i + 1);
        if (semi == std::wstring_view::npos || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const std::wstring_view name = raw.substr(i + 1, semi - i - 1);
        wchar_t decoded = 0;
        if (name == L"lt") decoded = L'<';
        else if (name == L"gt") decoded = L'>';
        else if (name == L"amp") decoded = L'&';
        else if (name == L"quot") decoded = L'"';
        else if (name == L"apos") decoded = L'\'';
        else if (name == L"cr") decoded = L'\n';
        else if (name == L"nbsp") decoded = L' ';
        else if (name.size() > 1 && name[0] == L'#') {
            const bool hex = name[1] == L'x' || name[1] == L'X';
            const std::wstring_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            bool ok = !digits.empty();
            for (wchar_t d : digits) {
                int v = -1;
                if (d >= L'0' && d <= L'9') v = d - L'0';
                else if (hex && d >= L'a' && d <= L'f') v = d - L'a' + 10;
                else if (hex && d >= L'A' && d <= L'F') v = d - L'A' + 10;
                if (v < 0 || code > 0x10FFFF) { ok = false; break; }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                decoded = static_cast<wchar_t>(code);
        }
        if (decoded == 0) {
            out += c; // not an entity we know: keep it as written
            ++i;
            continue;
        }
        out += decoded;
        i = semi + 1;
    }
    return out;
}

void XMLParser::set_section(XMLElement& element) const
{
    if (m_track_sections)
        element.section = m_section;
}

bool XMLParser::next_element(XMLElement& element)
{
    element.clear();
    if (m_pending_end) {
        m_pending_end = false;
        element.type = XMLElement::TYPE_END;
        set_section(element);
        element.value = m_open.back();
        m_open.pop_back();
        const std::size_t slash = m_section.rfind(L'/');
        m_section.resize(slash == std::wstring::npos ? 0 : slash);
        return true;
    }
    while (!m_done) {
        if (m_pos >= m_text.size()) {
            if (!m_open.empty())
                return fail("the document ends inside an element");
            m_done = true;
            return false;
        }
        if (m_text[m_pos] != L'<') {
            if (read_text(element))
                return true;
            continue;
        }
        const std::wstring_view rest(m_text.data() + m_pos, m_text.size() - m_pos);
        if (rest.substr(0, 4) == L"<!--") {
            const std::size_t end = rest.find(L"-->", 4);
            if (end == std::wstring_view::npos)
                return fail("comment not closed");
            if (!usable_to(m_pos + end + 3))
                return false;
            element.type = XMLElement::TYPE_COMMENT;
            set_section(element);
            element.value.assign(rest.substr(4, end - 4));
            m_pos += end + 3;
            return true;
        }
        if (rest.substr(0, 9) == L"<![CDATA[") {
            const std::size_t end = rest.find(L"]]>", 9);
            if (end == std::wstring_view::npos)
                return fail("CDATA section not closed");
            if (!usable_to(m_pos + end + 3))
                return false;
            m_pos += end + 3;
            if (end == 9)
                continue;
            element.type = XMLElement::TYPE_TEXT;
            set_section(element);
            element.value.assign(rest.substr(9, end - 9));
            return true;
        }
        if (rest.substr(0, 2) == L"<?") {
            const std::size_t end = rest.find(L"?>", 2);
            if (end == std::wstring_view::npos)
                return fail("instruction not closed");
            if (!usable_to(m_pos + end + 2))
                return false;
            element.type = XMLElement::TYPE_INSTRUCTION;
            set_section(element);
            element.value.assign(rest.substr(2, end - 2));
            m_pos += end + 2;
            return true;
        }
        if (rest.substr(0, 2) == L"<!") {
            // A declaration such as DOCTYPE; an internal subset in brackets may hold '>'.
            int depth = 0;
            std::size_t i = 2;
            for (; i < rest.size(); ++i) {
                if (rest[i] == L'[') ++depth;
                else if (rest[i] == L']') --depth;
                else if (rest[i] == L'>' && depth <= 0) break;
            }
            if (i >= rest.size())
                return fail("declaration not closed");
            if (!usable_to(m_pos + i + 1))
                return false;
            element.type = XMLElement::TYPE_OTHER;
            set_section(element);
            element.value.assign(rest.substr(2, i - 2));
            m_pos += i + 1;
            return true;
        }
        if (rest.substr(0, 2) == L"</")
            return read_end(element);
        return read_start(element);
    }
    return false;
}

bool XMLParser::read_text(XMLElement& element)
{
    std::size_t end = m_text.find(L'<', m_pos);
    if (end == std::wstring::npos)
        end = m_text.size();
    if (!usable_to(end))
        return false;
    const std::wstring_view raw(m_text.data() + m_pos, end - m_pos);
    m_pos = end;
    // Trim and collapse white space first, so that decoded entities stay.
    std::wstring collapsed;
    collapsed.reserve(raw.size());
    bool gap = false;
    for (wchar_t c : raw) {
        if (is_space(c)) {
            gap = !collapsed.empty();
            continue;
        }
        if (gap)
            collapsed += L' ';
        gap = false;
        collapsed += c;
    }
    if (collapsed.empty())
        return false;
    element.type = XMLElement::TYPE_TEXT;
    set_section(element);
    element.value = decode_entities(collapsed);
    return true;
}

bool XMLParser::read_start(XMLElement& element)
{
    std::size_t close = m_text.find(L'>', m_pos);
    if (close == std::wstring::npos)
        return fail("tag not closed");
    if (!usable_to(close + 1))
        return false;
    std::size_t i = m_pos + 1;
    const std::size_t name_start = i;
    while (i < close && !is_name_end(m_text[i]))
        ++i;
    if (i == name_start)
        return fail("element without a name");
    element.value.assign(m_text, name_start, i - name_start);

    bool empty_element = false;
    for (;;) {
        while (i < close && is_space(m_text[i]))
            ++i;
        if (i == close)
            break;
        if (m_text[i] == L'/') {
            if (i + 1 != close)
                return fail("'/' inside a tag");
            empty_element = true;
            break;
        }
        const std::size_t attr_start = i;
        while (i < close && !is_name_end(m_text[i]))
            ++i;
        if (i == attr_start)
            return fail("malformed attribute");
        std::wstring name(m_text, attr_start, i - attr_start);
        while (i < close && is_space(m_text[i]))
            ++i;
        if (i >= close || m_text[i] != L'=')
            return fail("attribute without a value");
        ++i;
        while (i < close && is_space(m_text[i]))
            ++i;
        if (i >= close || (m_text[i] != L'"' && m_text[i] != L'\''))
            return fail("attribute value without quotes");
        const wchar_t quote = m_text[i];
        const std::size_t value_start = i + 1;
        // A quoted value may hold '>': look for the closing quote beyond this '>'.
        const std::size_t value_end = m_text.find(quote, value_start);
        if (value_end == std::wstring::npos)
            return fail("attribute value not closed");
        if (value_end > close) {
            const std::size_t new_close = m_text.find(L'>', value_end);
            if (new_close == std::wstring::npos)
                return fail("tag not closed");
            if (!usable_to(new_close + 1))
                return false;
            // Re-run the remaining attributes against the later '>'.
            close = new_close;
        }
        element.attributes.emplace_back(
            std::move(name),
            decode_entities(std::wstring_view(m_text.data() + value_start, value_end - value_start)));
        i = value_end + 1;
        if (i < close && !is_space(m_text[i]) && m_text[i] != L'/')
            return fail("attributes not separated");
    }
    if (m_open.size() >= max_depth)
        return fail("elements nested too deeply");
    m_pos = close + 1;
    element.type = XMLElement::TYPE_START;
    set_section(element);
    m_open.push_back(element.value);
    if (!m_section.empty())
        m_section += L'/';
    m_section += element.value;
    m_pending_end = empty_element;
    return true;
}

bool XMLParser::read_end(XMLElement& element)
{
    const std::size_t close = m_text.find(L'>', m_pos);
    if (close == std::wstring::npos)
        return fail("end tag not closed");
    if (!usable_to(close + 1))
        return false;
    std::size_t start = m_pos + 2;
    std::size_t end = close;
    while (end > start && is_space(m_text[end - 1]))
        --end;
    const std::wstring name(m_text, start, end - start);
    if (m_open.empty() || m_open.back() != name)
        return fail("end tag does not match the open element");
    m_pos = close + 1;
    element.type = XMLElement::TYPE_END;
    set_section(element);
    element.value = name;
    m_open.pop_back();
    const std::size_t slash = m_section.rfind(L'/');
    m_section.resize(slash == std::wstring::npos ? 0 : slash);
    return true;
}

} // namespace fw
