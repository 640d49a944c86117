// In-memory INI text: sections of "key=value" lines, looked up without
// regard to letter case, keys kept in the order of the text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace balcao {

class IniDocument {
 public:
  using Entry = std::pair<std::string, std::string>;  // key, value (both trimmed)

  // Replaces the content with the parsed lines. Each line is trimmed; empty
  // lines and lines starting with ";" are skipped; "[name]" opens a section;
  // any other line inside a section is split at its first "=". Lines before
  // the first section are ignored. A section named again continues the first
  // one (its keys are appended there).
  void Parse(const std::vector<std::string>& lines);
  void Clear() { sections_.clear(); }

  bool SectionExists(std::string_view section) const { return Find(section) != nullptr; }
  // Value of the first matching key, or `def` when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& def = {}) const;
  // Keys of the section in text order; empty when the section is missing.
  const std::vector<Entry>& Keys(std::string_view section) const;
  size_t SectionCount() const { return sections_.size(); }

 private:
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* Find(std::string_view section) const;
  Section* FindMutable(std::string_view section);
  std::vector<Section> sections_;
};

// Splits text into lines at LF, CR LF or lone CR.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace balcao
