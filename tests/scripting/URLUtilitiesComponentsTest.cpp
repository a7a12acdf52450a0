#include "platform/foundation/numbers/NSNumber.h"
#include "platform/foundation/objects/Exceptions.h"
#include "platform/foundation/running/Log.h"
#include "scripting/URLUtilities.h"
#include "tests/support/ObjectTexts.h"
#include "tests/support/Texts.h"
#include <gtest/gtest.h>

namespace mac::test {
namespace {

using LoggedLines = std::vector<std::string>;

// What is logged while it lives.
class Log {
public:
    LoggedLines const& lines() const { return m_lines; }

private:
    LoggedLines m_lines;
    LogListener m_listener{[this](NSString const& line) { m_lines.push_back(line.UTF8String()); }};
};

constexpr char whole[] = "scheme://user:pass@host:1/path/p%20q;params?query#fragment";

TEST(PxComponent, IsThePartOfThatNumber) {
    constexpr std::array expected{"-",
                                  "scheme",
                                  "user:pass@host:1",
                                  "/path/p%20q",
                                  "params?query#fragment",
                                  "user",
                                  "pass",
                                  "user:pass",
                                  "host",
                                  "1",
                                  "params",
                                  "query",
                                  "fragment",
                                  "-"};
    for (std::size_t number = 0; number < expected.size(); ++number)
        EXPECT_EQ(text(pxComponent_(url(whole), static_cast<std::int32_t>(number))), expected[number]) << number;
}

TEST(PxComponent, IsNilWhereTheURLHasNone) {
    EXPECT_EQ(text(pxComponent_(url("http://host/a"), 5)), "-");
    EXPECT_EQ(text(pxComponent_(url("http://host/a"), 11)), "-");
    EXPECT_EQ(text(pxComponent_(url("mailto:ann@host"), 3)), "-");
    EXPECT_EQ(text(pxComponent_(url("mailto:ann@host"), 4)), "ann@host");
    for (std::int32_t const number : {-1, 0, 13, INT32_MIN, INT32_MAX})
        EXPECT_EQ(text(pxComponent_(url(whole), number)), "-") << number;
}

TEST(PxComponent, IsEmptyWhereItIsThereAndEmpty) {
    EXPECT_EQ(text(pxComponent_(url("http://host"), 3)), "");
    EXPECT_EQ(text(pxComponent_(url("http://host?q"), 3)), "");
    EXPECT_EQ(text(pxComponent_(url("http://host/?"), 11)), "");
    EXPECT_EQ(text(pxComponent_(url("http://:@host/"), 5)), "");
}

TEST(PxComponent, IsOfTheTextAsItWasWritten) {
    NSURL const relative = NSURL::URLWithString_relativeToURL_("b?q", url("http://host/a/"));
    EXPECT_EQ(text(pxComponent_(relative, 1)), "-");
    EXPECT_EQ(text(pxComponent_(relative, 3)), "b");
    EXPECT_EQ(text(pxComponent_(relative, 11)), "q");
}

TEST(PxComponent, LogsNothing) {
    Log const log;
    pxComponent_(url(whole), 3);
    pxComponent_(url(whole), 99);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PxDisplayComponent, LogsThePartWithItsSeparators) {
    Log const log;
    EXPECT_EQ(text(pxDisplayComponent_(url("http://host/a?q"), 11)), "q");
    EXPECT_EQ(text(pxDisplayComponent_(url("http://host/a%20b?q"), 3)), "/a%20b");
    EXPECT_EQ(text(pxDisplayComponent_(url(whole), 5)), "user");
    EXPECT_EQ(log.lines(), (LoggedLines{R"(Query: "q" including separators: "?q")",
                                        R"(Path: "/a%20b" including separators: "/a%20b?")",
                                        R"(User: "user" including separators: "://user:")"}));
}

TEST(PxDisplayComponent, LogsThatThereIsNone) {
    Log const log;
    EXPECT_EQ(text(pxDisplayComponent_(url("http://host"), 3)), "-");
    EXPECT_EQ(text(pxDisplayComponent_(url("http://host?"), 11)), "-");
    EXPECT_EQ(text(pxDisplayComponent_(url("http://host"), 5)), "-");
    EXPECT_EQ(text(pxDisplayComponent_(url("http://host"), 0)), "-");
    EXPECT_EQ(log.lines(), (LoggedLines{"Path: Not found", "Query: Not found", "User: Not found", ": Not found"}));
}

TEST(PxDisplayComponent, KnowsTheNameOfEachNumber) {
    Log const log;
    for (std::int32_t number = 1; number <= 12; ++number)
        pxDisplayComponent_(url("#"), number);
    constexpr std::array names{"Scheme",   "NetLocation", "Path", "ResourceSpecifier", "User",  "Password",
                               "UserInfo", "Host",        "Port", "ParameterString",   "Query", "Fragment"};
    ASSERT_EQ(log.lines().size(), names.size());
    for (std::size_t index = 0; index < names.size(); ++index)
        EXPECT_EQ(log.lines()[index], std::string(names[index]) + ": Not found");
}

TEST(PxDisplayComponent, RaisesForANumberThatIsNone) {
    Log const log;
    for (std::int32_t const number : {-1, 13, INT32_MIN, INT32_MAX})
        EXPECT_THROW(pxDisplayComponent_(url(whole), number), NSRangeException) << number;
    EXPECT_TRUE(log.lines().empty());
}

TEST(PxDisplayComponents, LogsEveryAnswer) {
    Log const log;
    pxDisplayComponents(NSURL::URLWithString_relativeToURL_("../c;p?q#f", url("http://user:pass@host:80/a/b%20b")));
    EXPECT_EQ(log.lines(), (LoggedLines{
                               R"(Components for url "../c;p?q#f -- http://user:pass@host:80/a/b%20b":)",
                               "absoluteString: http://user:pass@host:80/c;p?q#f",
                               "relativeString: ../c;p?q#f",
                               "baseURL: http://user:pass@host:80/a/b%20b",
                               "absoluteURL: http://user:pass@host:80/c;p?q#f",
                               "scheme: http",
                               "resourceSpecifier: ../c;p?q#f",
                               "host: host",
                               "port: 80",
                               "user: user",
                               "password: pass",
                               "path: /c",
                               "fragment: f",
                               "parameterString: p",
                               "query: q",
                               "relativePath: ../c",
                               "isFileURL: 0",
                               "standardizedURL: ../c;p?q#f -- http://user:pass@host:80/a/b%20b",
                           }));
}

TEST(PxDisplayComponents, LogsWhatIsMissingAsNull) {
    Log const log;
    pxDisplayComponents(url("file:///a%25n"));
    EXPECT_EQ(log.lines(), (LoggedLines{
                               R"(Components for url "file:///a%25n":)",
                               "absoluteString: file:///a%25n",
                               "relativeString: file:///a%25n",
                               "baseURL: (null)",
                               "absoluteURL: file:///a%25n",
                               "scheme: file",
                               "resourceSpecifier: /a%25n",
                               "host: (null)",
                               "port: (null)",
                               "user: (null)",
                               "password: (null)",
                               "path: /a%n",
                               "fragment: (null)",
                               "parameterString: (null)",
                               "query: (null)",
                               "relativePath: /a%n",
                               "isFileURL: 1",
                               "standardizedURL: file:///a%25n",
                           }));
}

TEST(PxURLComponents, OfNilAreNone) {
    Log const log;
    NSURL const none;
    EXPECT_EQ(text(pxComponent_(none, 3)), "-");
    EXPECT_EQ(text(pxDisplayComponent_(none, 3)), "-");
    EXPECT_EQ(text(pxDisplayComponent_(none, 99)), "-");
    pxDisplayComponents(none);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PxURLComponents, AreMessages) {
    Log const log;
    id const object = url("http://host/a");
    EXPECT_EQ(text(as<NSString>(object.performSelector_withObject_("pxComponent:", NSNumber::numberWithInt_(8)))),
              "host");
    EXPECT_EQ(
        text(as<NSString>(object.performSelector_withObject_("pxDisplayComponent:", NSNumber::numberWithInt_(1)))),
        "http");
    object.performSelector_("pxDisplayComponents");
    EXPECT_EQ(log.lines().size(), 19U);
}

} // namespace
} // namespace mac::test
