// The README's table of settings says what the table of settings holds: the
// same variables, each with its meaning and its default.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/settings_table.h"

namespace tahlos {
namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a markdown table's line, `\|` being a bar inside a cell.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line.compare(i, 2, "\\|") == 0) {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// The lines of the first table under the heading "## Settings", as cells.
std::vector<std::vector<std::string>> SettingsSectionTable() {
  std::ifstream readme(std::string(TAHLOS_SOURCE_DIR) + "/README.md");
  std::vector<std::vector<std::string>> table;
  bool in_section = false;
  std::string line;
  while (std::getline(readme, line)) {
    if (line.starts_with("## ")) {
      if (in_section) break;
      in_section = line == "## Settings";
    } else if (in_section && line.starts_with("|")) {
      table.push_back(Cells(line));
    } else if (!table.empty()) {
      break;
    }
  }
  return table;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

// The README's line for a row, to copy into it.
std::string MarkdownLine(const SettingRow& row) {
  return "| " + std::string(row.name) + " | " + Escaped(row.meaning) + " | " + Escaped(DocumentedDefault(row)) + " |";
}

TEST(SettingsReadme, ListsEachSettingWithItsMeaningAndDefault) {
  const std::vector<std::vector<std::string>> table = SettingsSectionTable();
  ASSERT_GE(table.size(), 2u) << "no table under \"## Settings\" in README.md";
  ASSERT_EQ(table[0], (std::vector<std::string>{"variable", "meaning", "default"}));
  std::map<std::string, std::vector<std::string>> readme;
  for (size_t i = 2; i < table.size(); ++i) {
    ASSERT_EQ(table[i].size(), 3u) << "README.md's settings, line " << i + 1 << " of the table";
    EXPECT_TRUE(readme.emplace(table[i][0], table[i]).second) << table[i][0] << " twice in README.md";
  }
  for (const SettingRow& row : kSettingsTable) {
    const auto line = readme.find(std::string(row.name));
    if (line == readme.end()) {
      ADD_FAILURE() << "README.md's settings lack\n" << MarkdownLine(row);
      continue;
    }
    EXPECT_EQ(line->second[1], row.meaning) << "README.md's line should read\n" << MarkdownLine(row);
    EXPECT_EQ(line->second[2], DocumentedDefault(row)) << "README.md's line should read\n" << MarkdownLine(row);
    readme.erase(line);
  }
  for (const auto& [name, cells] : readme) {
    ADD_FAILURE() << "README.md lists " << name << ", which no row of the table has";
  }
}

}  // namespace
}  // namespace tahlos
