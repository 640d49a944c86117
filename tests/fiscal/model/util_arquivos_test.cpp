/*
 * Tests the file helpers against real files: path endings, the application folder, text writing
 * and wildcard search. Tests that touch the disk work inside the fixture's own temporary folder
 * and compare what is found there byte for byte or name by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/model/UtilArquivos.h"

namespace balcao {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and removes it afterwards. Process id and test name in the
// folder name keep parallel runs apart, and SetUp clears leftovers of an interrupted run that had
// the same id.
class UtilArquivos : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() /
             ("balcao_arquivos_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
  }
  void TearDown() override { fs::remove_all(pasta_); }
  static std::string Ler(const fs::path& p) {
    // Binary mode keeps CR LF as written. A file that cannot be opened reads as empty text.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path pasta_;
};

TEST_F(UtilArquivos, PathWithDelim) {
  EXPECT_EQ(PathWithDelim(" /tmp/x "), "/tmp/x/");
  EXPECT_EQ(PathWithDelim("/tmp/x/"), "/tmp/x/");
  // Blank input stays empty; adding the delimiter would turn it into the root folder.
  EXPECT_EQ(PathWithDelim("  "), "");
}

TEST_F(UtilArquivos, ApplicationPathHonoursBalcaoHome) {
  ::setenv("BALCAO_HOME", pasta_.c_str(), 1);
  EXPECT_EQ(ApplicationPath(), pasta_.string() + "/");
  ::unsetenv("BALCAO_HOME");
  // The variable is unset by now, so this checks the fallback path, of which only the final
  // delimiter is fixed.
  EXPECT_EQ(ApplicationPath().back(), '/');
}

TEST_F(UtilArquivos, WriteToTXT) {
  const std::string arquivo = (pasta_ / "sub" / "log.txt").string();
  // The "sub" folder does not exist yet, and the failure is thrown rather than swallowed.
  EXPECT_THROW(WriteToTXT(arquivo, "x", false, false, false), std::system_error);
  WriteToTXT(arquivo, "um", true, true, true);  // creates the folder
  EXPECT_EQ(Ler(arquivo), "um\r\n");
  WriteToTXT(arquivo, "dois", true, false, false);
  EXPECT_EQ(Ler(arquivo), "um\r\ndois");
  WriteToTXT(arquivo, "", false, true, false);  // existing file and no data: untouched
  EXPECT_EQ(Ler(arquivo), "um\r\ndois");
  // Differs from the call that wrote "dois" only in the third argument: true appends, false
  // replaces.
  WriteToTXT(arquivo, "tres", false, false, false);  // replaced
  EXPECT_EQ(Ler(arquivo), "tres");
  // An empty file name is ignored; the test fails only if this throws.
  WriteToTXT("", "nada", true, true, true);
}

TEST_F(UtilArquivos, FindFiles) {
  for (const char* nome : {"a.xml", "b.xml", "c.txt"}) std::ofstream(pasta_ / nome) << "x";
  fs::create_directory(pasta_ / "d.xml");
  // The old entry shows that FindFiles replaces the list's contents instead of adding to them.
  std::vector<std::string> lista{"velho"};
  FindFiles((pasta_ / "*.xml").string(), lista, false);
  // Directory order is unspecified, so the names are sorted before comparing. The folder d.xml
  // counts as a match too.
  std::sort(lista.begin(), lista.end());
  EXPECT_EQ(lista, (std::vector<std::string>{"a.xml", "b.xml", "d.xml"}));
  FindFiles((pasta_ / "c.*").string(), lista, true);
  EXPECT_EQ(lista, (std::vector<std::string>{(pasta_ / "c.txt").string()}));
  // A folder that does not exist gives an empty list, not an exception.
  FindFiles((pasta_ / "nao" / "*").string(), lista, true);
  EXPECT_TRUE(lista.empty());
}

}  // namespace
}  // namespace balcao
