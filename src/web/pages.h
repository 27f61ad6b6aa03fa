// The pages the web server serves: a fixed table of URL paths and the files
// they come from, read once at start from the pages folder. No path from a
// URL ever reaches the file system: a request only picks a row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tahlos {

struct Page {
  std::string_view path;  // the URL path
  std::string_view file;  // in the pages folder
  std::string_view type;  // Content-Type
  std::string body;
};

class PageTable {
 public:
  // Reads every file of the table from dir; when dir is not there at all,
  // the HTML pages say that the pages are not installed.
  explicit PageTable(const std::string& dir);
  // The row of the URL path (no query), or null.
  const Page* Find(std::string_view path) const;
  bool Installed() const { return installed_; }

 private:
  std::vector<Page> pages_;
  bool installed_ = false;
};

}  // namespace tahlos
