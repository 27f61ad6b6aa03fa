// The PDF as a print shop's tools check it: qpdf finds no error, pdffonts
// finds every font embedded, and the catalog asks viewers to print at actual
// size (/ViewerPreferences << /PrintScaling /None >>), whatever the options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cards/support.h"

namespace tahlos {
namespace {

using nlohmann::json;

test::RunResult Tool(const std::string& tool, const std::vector<std::string>& args) {
  test::RunOptions o;
  o.args = args;
  return test::RunProgram(test::OnPath(tool), o);
}

TEST(CardsPdf, ChecksFontsAndActualSizeForEveryForm) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--per-page", "1", "--large"},
      {"--per-page", "6", "--paper", "letter", "--figures", "--master"},
      {"--per-page", "2", "--title", "Bingo v Lípě", "--subtitle", "sobota 9. ledna"},
  };
  const std::string dir = test::MakeTempDir();
  const std::string tickets = test::GeneratedTickets(dir, 8);
  for (const std::vector<std::string>& options : cases) {
    std::string name;
    for (const std::string& o : options) name += o + " ";
    SCOPED_TRACE(name);
    test::RunOptions o;
    o.args = {tickets, "8", "cards.pdf"};
    o.args.insert(o.args.end(), options.begin(), options.end());
    o.cwd = dir;
    o.env = test::CleanEnv();
    o.env.emplace_back("TAHLOS_WEB_URL", "http://192.168.1.20:8080");
    ASSERT_EQ(test::RunProgram(test::CardsBinary(), o).status, 0);
    const std::string pdf = dir + "/cards.pdf";

    const test::RunResult check = Tool("qpdf", {"--check", pdf});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;

    // name, type, encoding, emb, sub, uni, object, generation: "emb" is the fourth word from the end.
    std::istringstream fonts(test::Poppler("pdffonts", {pdf}));
    std::vector<std::string> rows;
    for (std::string line; std::getline(fonts, line);)
      if (rows.size() < 2 || !line.empty()) rows.push_back(line);
    ASSERT_GE(rows.size(), 4u) << "two fonts at least, regular and bold";
    for (size_t i = 2; i < rows.size(); ++i) {
      std::istringstream words(rows[i]);
      std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      ASSERT_GE(w.size(), 7u) << rows[i];
      EXPECT_EQ(w[w.size() - 5], "yes") << "embedded: " << rows[i];
    }

    const test::RunResult shown = Tool("qpdf", {"--json=2", "--json-key=qpdf", pdf});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const json objects = json::parse(shown.out).at("qpdf").at(1);
    const std::string root = objects.at("trailer").at("value").at("/Root");
    EXPECT_EQ(objects.at("obj:" + root).at("value").at("/ViewerPreferences"), json({{"/PrintScaling", "/None"}}));
  }
}

}  // namespace
}  // namespace tahlos
