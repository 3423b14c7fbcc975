// docs/ARCHITECTURE.md names files and functions; each must still exist in the tree.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the document against the tree by text alone, without compiling or parsing any code.
// FindQuoted collects the backquoted tokens, LooksLikePath sorts them into paths and the rest, and
// NamedIdentifier reduces the rest to a name or to nothing. Paths are looked up on disk, and names
// are searched as whole words in one string holding the sources. The docs directory is left out of
// that string, so the document can't vouch for itself.
const fs::path Root = VARNIX_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FindQuoted(const std::string& text) {
    std::vector<std::string> tokens;
    bool fenced = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The fence state flips before the line is judged, so an opening fence line is skipped but
        // a closing one is scanned. Its three backquotes yield one empty token, which
        // NamedIdentifier later turns away.
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced) continue;
        for (size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
            const size_t close = line.find('`', open + 1);
            if (close == std::string::npos) break;
            tokens.push_back(line.substr(open + 1, close - open - 1));
            // Going on from the closing quote keeps the pairs in step; otherwise the text between
            // two quoted tokens would be taken for a token.
            open = close;
        }
    }
    return tokens;
}

bool LooksLikePath(const std::string& token) {
    return token.find(' ') == std::string::npos &&
           (token.find('/') != std::string::npos || token.ends_with(".cpp") || token.ends_with(".h") ||
            token.ends_with(".md"));
}

// A path from the top of the tree, or an include path as the game writes it.
bool PathExists(std::string token) {
    if (const size_t glob = token.find("/**"); glob != std::string::npos) token.erase(glob);
    if (fs::exists(Root / token)) return true;
    return fs::exists(Root / "src" / token) || fs::exists(Root / "src/host/include" / token);
}

// The identifier a token names: `Name`, `Name(...)` or `NAME=value`.
std::string NamedIdentifier(const std::string& token) {
    // The whole token must match, so "Foo(a, b)" gives "Foo" and "FOO=1" gives "FOO", while
    // "Foo::Bar" gives nothing and is not checked.
    static const std::regex identifier(R"(^([A-Za-z_][A-Za-z0-9_]*)(\(.*\)|=.*)?$)");
    std::smatch match;
    if (!std::regex_match(token, match, identifier)) return "";
    const std::string name = match[1];
    // Plain words (`main`, `ctest`) and the doc's own terms are not code names.
    bool upper = false, lower = false;
    for (char c : name) {
        upper |= std::isupper(static_cast<unsigned char>(c)) != 0;
        lower |= std::islower(static_cast<unsigned char>(c)) != 0;
    }
    // One capital is enough to count as a code name; an all-lowercase word needs an underscore, so
    // "read_text" is kept and "main" is not.
    return upper ? name : (lower && name.find('_') != std::string::npos ? name : "");
}

std::string ReadSourceTree() {
    std::string all;
    for (const char* top : {"src", "tools", "tests", "bench", "fuzz", "scripts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(Root / top)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            // Files directly inside a directory called "scripts" are read whatever their
            // extension, since scripts may have none.
            if (ext == ".cpp" || ext == ".h" || ext == ".txt" || entry.path().parent_path().filename() == "scripts")
                all += ReadText(entry.path());
        }
    }
    all += ReadText(Root / "CMakeLists.txt");
    return all;
}

bool NamesWord(const std::string& text, const std::string& word) {
    // A hit inside a longer word doesn't end the search: for "Draw" in "DrawCar Draw" the hit at 0
    // fails on the "C" and the one at 8 passes.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        const bool startOk = at == 0 || !isWordChar(text[at - 1]);
        const bool endOk = at + word.size() >= text.size() || !isWordChar(text[at + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

TEST(ArchitectureDocTest, EveryFileAndNameItCitesExists) {
    const std::string doc = ReadText(Root / "docs/ARCHITECTURE.md");
    // ReadText gives an empty string for a file it can't open, so a missing document stops the
    // test here.
    ASSERT_FALSE(doc.empty());
    const std::string sources = ReadSourceTree();
    int paths = 0, names = 0;
    for (const std::string& token : FindQuoted(doc)) {
        if (LooksLikePath(token)) {
            paths++;
            EXPECT_TRUE(PathExists(token)) << "docs/ARCHITECTURE.md cites a missing path: " << token;
            continue;
        }
        const std::string name = NamedIdentifier(token);
        if (name.empty()) continue;
        names++;
        EXPECT_TRUE(NamesWord(sources, name)) << "docs/ARCHITECTURE.md cites a name the code lacks: " << token;
    }
    // The reader of the citations must have found them, or the checks above checked nothing.
    EXPECT_GT(paths, 20);
    EXPECT_GT(names, 40);
}

}  // namespace
