/*
 * Loads the fixed table of pages into memory when a PageTable is built; from then on Find only
 * searches that list by exact path.
 */
#include "web/pages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tahlos {

namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";

struct Row {
  std::string_view path, file, type;
};
constexpr Row kRows[] = {
    {"/", "board.html", kHtml},
    {"/overlay", "overlay.html", kHtml},
    {"/card", "card.html", kHtml},
    {"/tahlos.js", "tahlos.js", "text/javascript; charset=utf-8"},
    {"/tahlos.css", "tahlos.css", "text/css; charset=utf-8"},
    {"/favicon.svg", "favicon.svg", "image/svg+xml; charset=utf-8"},
};

constexpr std::string_view kNotInstalled =
    "<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Tahlos</title>"
    "<p>The Tahlos web pages are not installed. The show's live state is at "
    "<a href=\"/state\">/state</a> and <a href=\"/events\">/events</a>.</p></html>\n";

bool ReadFile(const std::filesystem::path& path, std::string& body) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  body = all.str();
  return true;
}

}  // namespace

PageTable::PageTable(const std::string& dir) {
  std::error_code ec;
  // With the error code a missing folder gives false instead of an exception.
  installed_ = std::filesystem::is_directory(dir, ec);
  for (const Row& row : kRows) {
    // The views point at string literals in kRows, so they stay valid as long as the program runs.
    Page page{row.path, row.file, row.type, {}};
    if (installed_) {
      // A file that is missing or cannot be read drops only its own row, and Find then returns
      // null for that path.
      if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / row.file, ec)) continue;
      if (!ReadFile(std::filesystem::path(dir) / row.file, page.body)) continue;
    } else if (row.type == kHtml) {
      page.body = kNotInstalled;
    } else {
      continue;
    }
    pages_.push_back(std::move(page));
  }
}

const Page* PageTable::Find(std::string_view path) const {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) { return p.path == path; });
  // The pointer leads into pages_, so it must not outlive the table.
  return it == pages_.end() ? nullptr : &*it;
}

}  // namespace tahlos
