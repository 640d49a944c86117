/*
 * Turns INI text into an ordered list of sections and answers lookups by linear search. SplitLines
 * makes the lines that Parse can take, and Parse rebuilds the whole content on each call. Names
 * and keys keep their spelling; letter case is ignored only when comparing.
 */
#include "fiscal/component/IniDocument.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

namespace {

// Strips every byte up to the space, tabs and control characters included. The result points into
// the argument's text and must not outlive it.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Text after the last line break still counts, but a closing break adds no line: "a\n\nb\n"
  // gives "a", "" and "b".
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void IniDocument::Parse(const std::vector<std::string>& lines) {
  sections_.clear();
  Section* current = nullptr;
  for (const std::string& raw : lines) {
    std::string_view line = TrimView(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      std::string name(TrimView(line.substr(1, line.size() - 2)));
      current = FindMutable(name);
      if (current == nullptr) {
        sections_.push_back(Section{std::move(name), {}});
        // Taken again after push_back, which may move the sections and leave older pointers
        // dangling.
        current = &sections_.back();
      }
      continue;
    }
    if (current == nullptr) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      // A line without "=" becomes a key with an empty value.
      current->entries.emplace_back(std::string(line), std::string());
    } else {
      // Later "=" signs belong to the value: "a=b=c" gives key "a" and value "b=c".
      current->entries.emplace_back(std::string(TrimView(line.substr(0, eq))),
                                    std::string(TrimView(line.substr(eq + 1))));
    }
  }
}

const IniDocument::Section* IniDocument::Find(std::string_view section) const {
  for (const Section& s : sections_) {
    if (detail::IgualSemCaixa(s.name, section)) return &s;
  }
  return nullptr;
}

IniDocument::Section* IniDocument::FindMutable(std::string_view section) {
  for (Section& s : sections_) {
    if (detail::IgualSemCaixa(s.name, section)) return &s;
  }
  return nullptr;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& def) const {
  const Section* s = Find(section);
  if (s == nullptr) return def;
  for (const Entry& e : s->entries) {
    // The first of duplicate keys wins, and a key present with an empty value returns that, not
    // def.
    if (detail::IgualSemCaixa(e.first, key)) return e.second;
  }
  return def;
}

const std::vector<IniDocument::Entry>& IniDocument::Keys(std::string_view section) const {
  // Static, so the returned reference stays valid for a missing section. A reference to real
  // entries lasts only until the next Parse or Clear.
  static const std::vector<Entry> kNone;
  const Section* s = Find(section);
  return s == nullptr ? kNone : s->entries;
}

}  // namespace balcao
