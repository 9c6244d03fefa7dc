#pragma once
// The game's language texts: one XML file per language, addressed by key paths.
//
// A key path is a node path ("menu/buttons/play": the text content of that element)
// or a node path, "/@" and an attribute name ("menu/buttons/play/@hint"); the split
// is made at the last "/@". A missing text reads as its key, so it shows on screen
// (and the first time each is asked for, an error names it and the file);
// with create_missing_texts on, a missing text is created (empty for an element, the
// attribute's own name for an attribute) so that translators find it in the file.
//
//   auto store = korvo::engine::LanguageText::add("data/lang/en.xml");
//   std::wstring title = store->text("menu/title");
//
// While a store is editable it keeps its file open for reading; save writes only
// while it holds that handle, that is while the file exists and could be read.
#include "data_access/node_reader.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::engine {

class LanguageText {
public:
    using Ptr = std::shared_ptr<LanguageText>;
    using List = std::vector<Ptr>;

    // The process-wide list of stores; null once the exit clean-up has begun.
    static List* languages();
    // Appends a new store to the list and loads the file into it. A malformed file, or
    // one of no bytes, throws (the store stays in the list, empty). Null after the exit clean-up.
    static Ptr add(const std::string& file_name);
    static void set_create_missing_texts(bool create);
    static bool create_missing_texts();

    LanguageText();
    ~LanguageText();
    LanguageText(const LanguageText&) = delete;
    LanguageText& operator=(const LanguageText&) = delete;

    // Reads the file (missing: an empty store; malformed or of no bytes: throws).
    void load(const std::string& file_name);
    void set_editable(bool editable);
    // Writes the file when the store is editable, modified and holds its file.
    // Answers whether the file was written (false also when there was nothing to do).
    bool save();

    bool text_exist(std::string_view key) const;
    std::wstring text(std::string_view key);
    void set_text(std::string_view key, const std::wstring& text);
    bool remove(std::string_view key);

    const std::string& file_name() const { return m_file_name; }
    bool is_read_only() const { return m_read_only; }
    bool is_modified() const { return m_modified; }
    bool holds_file() const { return m_lock != nullptr; }
    const xml::PugiXmlNodeReaderPtr& reader() const { return m_reader; }

private:
    void take_lock();
    void release_lock();

    // Logs the first asking for each key the store has no text for.
    void report_missing(std::string_view key);

    std::string m_file_name;
    std::mutex m_missing_lock;
    std::set<std::string, std::less<>> m_missing_reported;
    bool m_read_only = false;
    bool m_modified = false;
    xml::PugiXmlNodeReaderPtr m_reader;
    std::FILE* m_lock = nullptr;
};

} // namespace korvo::engine
