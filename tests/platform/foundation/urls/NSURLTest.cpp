#include "platform/foundation/urls/NSURL.h"
#include "platform/foundation/objects/Exceptions.h"
#include "tests/platform/foundation/objects/Parcel.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/Texts.h"
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace mac::test {

namespace {

// What tests expect of a part that is not there.
std::string const noPart = "(none)";

std::string shown(NSString const& string) { return string == nil ? noPart : string.UTF8String(); }

struct Parts {
    std::string_view url;
    std::string scheme, resource, user, password, host, port, path, parameters, query, fragment;
};

} // namespace

TEST(NSURL, KnowsItsParts) {
    for (Parts const& row : {
             Parts{"scheme://user:pass@host:1/path/path2/file.html;params?query#fragment", "scheme",
                   "//user:pass@host:1/path/path2/file.html;params?query#fragment", "user", "pass", "host", "1",
                   "/path/path2/file.html", "params", "query", "fragment"},
             Parts{"http://www.example.com/news/", "http", "//www.example.com/news/", noPart, noPart, "www.example.com",
                   noPart, "/news", noPart, noPart, noPart},
             Parts{"http://host?query", "http", "//host?query", noPart, noPart, "host", noPart, "", noPart, "query",
                   noPart},
             Parts{"http://host", "http", "//host", noPart, noPart, "host", noPart, "", noPart, noPart, noPart},
             Parts{"http://host/", "http", "//host/", noPart, noPart, "host", noPart, "/", noPart, noPart, noPart},
             Parts{"http://host/a//", "http", "//host/a//", noPart, noPart, "host", noPart, "/a/", noPart, noPart,
                   noPart},
             Parts{"HTTP://Host/%7euser/A%20b?x%20y#z%20", "HTTP", "//Host/%7euser/A%20b?x%20y#z%20", noPart, noPart,
                   "Host", noPart, "/~user/A b", noPart, "x%20y", "z%20"},
             Parts{"file:///a%20b", "file", "/a%20b", noPart, noPart, noPart, noPart, "/a b", noPart, noPart, noPart},
             Parts{"file://localhost/a;b", "file", "//localhost/a;b", noPart, noPart, "localhost", noPart, "/a", "b",
                   noPart, noPart},
             Parts{"file:/a", "file", "/a", noPart, noPart, noPart, noPart, "/a", noPart, noPart, noPart},
             Parts{"mailto:ann@example.com?x#y", "mailto", "ann@example.com?x#y", noPart, noPart, noPart, noPart,
                   noPart, noPart, noPart, noPart},
             Parts{"scheme:", "scheme", "", noPart, noPart, noPart, noPart, noPart, noPart, noPart, noPart},
             Parts{"", noPart, "", noPart, noPart, noPart, noPart, "", noPart, noPart, noPart},
             Parts{"a/b;c;d?e?f;g#h?i", noPart, "a/b;c;d?e?f;g#h?i", noPart, noPart, noPart, noPart, "a/b", "c;d",
                   "e?f;g", "h?i"},
             Parts{"//host/a", noPart, "//host/a", noPart, noPart, "host", noPart, "/a", noPart, noPart, noPart},
             Parts{"a_b:c", noPart, "a_b:c", noPart, noPart, noPart, noPart, "a_b:c", noPart, noPart, noPart},
             Parts{"http://[::1]:80/a", "http", "//[::1]:80/a", noPart, noPart, "::1", "80", "/a", noPart, noPart,
                   noPart},
             Parts{"http://[::1]/", "http", "//[::1]/", noPart, noPart, "::1", noPart, "/", noPart, noPart, noPart},
             Parts{"http://@host/", "http", "//@host/", "", noPart, "host", noPart, "/", noPart, noPart, noPart},
             Parts{"http://u@/", "http", "//u@/", "u", noPart, "", noPart, "/", noPart, noPart, noPart},
             Parts{"http://u:@h/", "http", "//u:@h/", "u", "", "h", noPart, "/", noPart, noPart, noPart},
             Parts{"http://h:/", "http", "//h:/", noPart, noPart, "h", noPart, "/", noPart, noPart, noPart},
             Parts{"http://a%40b:c%20d@h%c3%A4%20/", "http", "//a%40b:c%20d@h%c3%A4%20/", "a@b", "c%20d", "h\u00E4 ",
                   noPart, "/", noPart, noPart, noPart},
             Parts{"http://[fe80::1%25eth0]/", "http", "//[fe80::1%25eth0]/", noPart, noPart, "fe80::1%eth0", noPart,
                   "/", noPart, noPart, noPart},
             Parts{"1a:b", noPart, "1a:b", noPart, noPart, noPart, noPart, "1a:b", noPart, noPart, noPart},
             Parts{"+a:b", noPart, "+a:b", noPart, noPart, noPart, noPart, "+a:b", noPart, noPart, noPart},
             Parts{"a1+-.:/b", "a1+-.", "/b", noPart, noPart, noPart, noPart, "/b", noPart, noPart, noPart},
             Parts{"http://h:8x/", "http", "//h:8x/", noPart, noPart, "h", noPart, "/", noPart, noPart, noPart},
             Parts{"http://h/a?#", "http", "//h/a?#", noPart, noPart, "h", noPart, "/a", noPart, "", ""},
             Parts{"http://h;p/a", "http", "//h;p/a", noPart, noPart, "h;p", noPart, "/a", noPart, noPart, noPart},
         }) {
        SCOPED_TRACE(row.url);
        NSURL const whole = url(row.url);
        ASSERT_TRUE(whole != nil);
        EXPECT_EQ(shown(whole.absoluteString()), row.url);
        EXPECT_EQ(shown(whole.relativeString()), row.url);
        EXPECT_EQ(shown(whole.scheme()), row.scheme);
        EXPECT_EQ(shown(whole.resourceSpecifier()), row.resource);
        EXPECT_EQ(shown(whole.user()), row.user);
        EXPECT_EQ(shown(whole.password()), row.password);
        EXPECT_EQ(shown(whole.host()), row.host);
        EXPECT_EQ(whole.port() == nil ? noPart : text(whole.port()), row.port);
        EXPECT_EQ(shown(whole.path()), row.path);
        EXPECT_EQ(shown(whole.relativePath()), row.path);
        EXPECT_EQ(shown(whole.parameterString()), row.parameters);
        EXPECT_EQ(shown(whole.query()), row.query);
        EXPECT_EQ(shown(whole.fragment()), row.fragment);
    }
}

TEST(NSURL, IsNilForATextThatIsNoURL) {
    for (std::string_view const bad : {"http://host/a b", "http://host/ä", "a%", "a%2", "a%2g", "a#b#c", "a\"b", "<a>",
                                       "a\\b", "a^b", "a`b", "{a}", "a|b", "a\n", " "})
        EXPECT_TRUE(url(bad) == nil) << bad;
    EXPECT_TRUE(NSURL::URLWithString_(NSString::stringWithCodeUnits(std::u16string_view(u"a\0", 2))) == nil);
    EXPECT_THROW(NSURL::URLWithString_(nil), NSInvalidArgumentException);
}

struct Resolution {
    std::string_view relative;
    std::string_view absolute;
};

// The examples of RFC 1808, section 5, and where they differ from it those of RFC 2396, appendix C.
TEST(NSURL, ResolvesARelativeTextAgainstItsBase) {
    for (Resolution const& row : {
             Resolution{"g:h", "g:h"},
             Resolution{"g", "http://a/b/c/g"},
             Resolution{"./g", "http://a/b/c/g"},
             Resolution{"g/", "http://a/b/c/g/"},
             Resolution{"/g", "http://a/g"},
             Resolution{"//g", "http://g"},
             Resolution{"?y", "http://a/b/c/d;p?y"},
             Resolution{"g?y", "http://a/b/c/g?y"},
             Resolution{"g?y/./x", "http://a/b/c/g?y/./x"},
             Resolution{"#s", "http://a/b/c/d;p?q#s"},
             Resolution{"g#s", "http://a/b/c/g#s"},
             Resolution{"g#s/./x", "http://a/b/c/g#s/./x"},
             Resolution{"g?y#s", "http://a/b/c/g?y#s"},
             Resolution{";x", "http://a/b/c/d;x"},
             Resolution{"g;x", "http://a/b/c/g;x"},
             Resolution{"g;x?y#s", "http://a/b/c/g;x?y#s"},
             Resolution{".", "http://a/b/c/"},
             Resolution{"./", "http://a/b/c/"},
             Resolution{"..", "http://a/b/"},
             Resolution{"../", "http://a/b/"},
             Resolution{"../g", "http://a/b/g"},
             Resolution{"../..", "http://a/"},
             Resolution{"../../", "http://a/"},
             Resolution{"../../g", "http://a/g"},
             Resolution{"", "http://a/b/c/d;p?q#f"},
             Resolution{"../../../g", "http://a/../g"},
             Resolution{"../../../../g", "http://a/../../g"},
             Resolution{"/./g", "http://a/./g"},
             Resolution{"/../g", "http://a/../g"},
             Resolution{"g.", "http://a/b/c/g."},
             Resolution{".g", "http://a/b/c/.g"},
             Resolution{"g..", "http://a/b/c/g.."},
             Resolution{"..g", "http://a/b/c/..g"},
             Resolution{"./../g", "http://a/b/g"},
             Resolution{"./g/.", "http://a/b/c/g/"},
             Resolution{"g/./h", "http://a/b/c/g/h"},
             Resolution{"g/../h", "http://a/b/c/h"},
             Resolution{"http:g", "http:g"},
         })
        EXPECT_EQ(shown(url(row.relative, "http://a/b/c/d;p?q#f").absoluteString()), row.absolute) << row.relative;
}

TEST(NSURL, ResolvesAgainstBasesOfEveryForm) {
    EXPECT_EQ(shown(url("g", "http://a").absoluteString()), "http://a/g");
    EXPECT_EQ(shown(url("?q", "http://a").absoluteString()), "http://a?q");
    EXPECT_EQ(shown(url("g", "file:///a/b").absoluteString()), "file:///a/g");
    EXPECT_EQ(shown(url("g", "http://u:p@h:1/").absoluteString()), "http://u:p@h:1/g");
    EXPECT_EQ(shown(url("g", "file://").absoluteString()), "file:///g");
    EXPECT_EQ(shown(url("g", "file://?q").absoluteString()), "file:///g");
    EXPECT_EQ(shown(url("?y", "file://?q").absoluteString()), "file://?y");
    EXPECT_EQ(shown(url("../..//g", "file:///a/b/").absoluteString()), "file:////g");
    EXPECT_EQ(shown(url("..//g", "file:/a/b").absoluteString()), "file:/.//g");
    EXPECT_EQ(shown(url("g", "file:/a/b").absoluteString()), "file:/a/g");
    EXPECT_EQ(shown(url("g", "mailto:ann").absoluteString()), "g");
    EXPECT_EQ(shown(url("g", "b/c").absoluteString()), "g");
    NSURL const twice = NSURL::URLWithString_relativeToURL_("d", url("b/c", "http://a/"));
    EXPECT_EQ(shown(twice.absoluteString()), "http://a/b/d");
    EXPECT_EQ(shown(twice.baseURL().relativeString()), "http://a/b/c");
}

TEST(NSURL, HasNoSchemeBeforeAColonAtItsStart) {
    NSURL const odd = url(":/a/b");
    EXPECT_TRUE(odd.scheme() == nil);
    EXPECT_EQ(shown(odd.path()), ":/a/b");
    EXPECT_EQ(shown(url(":/a/b", "http://h/c").absoluteString()), "http://h/:/a/b");
}

TEST(NSURL, RemembersWhatItIsRelativeTo) {
    NSURL const relative = url("d%20e?f", "http://u:p@h:1/b/c");
    EXPECT_EQ(shown(relative.relativeString()), "d%20e?f");
    EXPECT_EQ(shown(relative.baseURL().absoluteString()), "http://u:p@h:1/b/c");
    EXPECT_EQ(shown(relative.resourceSpecifier()), "d%20e?f");
    EXPECT_EQ(shown(relative.relativePath()), "d e");
    EXPECT_EQ(shown(relative.path()), "/b/d e");
    EXPECT_EQ(shown(relative.scheme()), "http");
    EXPECT_EQ(shown(relative.host()), "h");
    EXPECT_EQ(shown(relative.user()), "u");
    EXPECT_EQ(shown(relative.password()), "p");
    EXPECT_EQ(text(relative.port()), "1");
    EXPECT_EQ(shown(relative.query()), "f");
    EXPECT_EQ(text(relative), "d%20e?f -- http://u:p@h:1/b/c");
    EXPECT_EQ(text(relative.absoluteURL()), "http://u:p@h:1/b/d%20e?f");
}

TEST(NSURL, WithASchemeHasNoBase) {
    EXPECT_TRUE(url("http://a/", "http://b/").baseURL() == nil);
    EXPECT_TRUE(url("mailto:ann", "http://b/").baseURL() == nil);
    NSURL const whole = url("http://a/");
    EXPECT_TRUE(isSame(whole.absoluteURL(), whole));
}

struct FilePath {
    std::string_view path;
    std::string_view url;
};

TEST(NSURL, OfAFileEscapesItsPath) {
    TemporaryFolder const folder;
    for (FilePath const& row : {
             FilePath{"/no/such file", "/no/such%20file"},
             FilePath{"/no/such/", "/no/such/"},
             FilePath{"/a%b#c?d;e:f", "/a%25b%23c%3Fd%3Be:f"},
             FilePath{"/-_.!~*'()/:@&=+$,", "/-_.!~*'()/:@&=+$,"},
             FilePath{"/[]{}|\\^`\"<>", "/%5B%5D%7B%7D%7C%5C%5E%60%22%3C%3E"},
             FilePath{"/\n\x7F", "/%0A%7F"},
             FilePath{"/\u00E9\u20AC\U0001F600", "/%C3%A9%E2%82%AC%F0%9F%98%80"},
             FilePath{"//a//b/../c", "//a//b/../c"},
         }) {
        std::string const path = folder.path() + std::string(row.path);
        NSURL const file = NSURL::fileURLWithPath_(NSString::stringWithUTF8String_(path));
        EXPECT_EQ(shown(file.absoluteString()), "file://localhost" + folder.path() + std::string(row.url));
        EXPECT_TRUE(file.isFileURL());
        EXPECT_EQ(shown(file.path()), path.substr(0, path.size() - (path.ends_with('/') ? 1 : 0)));
    }
    NSURL const root = NSURL::fileURLWithPath_("/");
    EXPECT_EQ(shown(root.absoluteString()), "file://localhost/");
    EXPECT_EQ(shown(root.path()), "/");
}

TEST(NSURL, OfAFileHoldsNamesThatAreNoText) {
    NSString const path = NSString::stringWithFileSystemRepresentation_("/a\xE4/\xFF");
    NSURL const file = NSURL::fileURLWithPath_(path);
    EXPECT_EQ(shown(file.absoluteString()), "file://localhost/a%E4/%FF");
    EXPECT_TRUE(file.path().isEqualToString_(path));
    EXPECT_TRUE(url("file:///a%e4/%Ff").path().isEqualToString_(path));
    EXPECT_TRUE(url("file:///%C3%A9").path().isEqualToString_("/\u00E9"));
}

TEST(NSURL, OfAFileIsNilForNoName) {
    EXPECT_TRUE(NSURL::fileURLWithPath_("") == nil);
    EXPECT_TRUE(NSURL::fileURLWithPath_(NSString::stringWithCodeUnits(u"/\xD800")) == nil);
    EXPECT_TRUE(NSURL::fileURLWithPath_(NSString::stringWithCodeUnits(std::u16string_view(u"/\0", 2))) == nil);
    EXPECT_THROW(NSURL::fileURLWithPath_(nil), NSInvalidArgumentException);
    EXPECT_THROW(NSURL::fileURLWithPath_isDirectory_(nil, YES), NSInvalidArgumentException);
}

TEST(NSURL, OfAFolderEndsWithASlash) {
    TemporaryFolder const folder;
    std::string const& path = folder.path();
    std::ofstream(path + "/file") << "text";
    ASSERT_EQ(::symlink(path.c_str(), (path + "/link").c_str()), 0);
    auto const fileURL = [](std::string const& name) {
        return shown(NSURL::fileURLWithPath_(NSString::stringWithFileSystemRepresentation_(name)).absoluteString());
    };
    EXPECT_EQ(fileURL(path), "file://localhost" + path + "/");
    EXPECT_EQ(fileURL(path + "/"), "file://localhost" + path + "/");
    EXPECT_EQ(fileURL(path + "/link"), "file://localhost" + path + "/link/");
    EXPECT_EQ(fileURL(path + "/file"), "file://localhost" + path + "/file");
    EXPECT_EQ(fileURL(path + "/none"), "file://localhost" + path + "/none");
    EXPECT_EQ(shown(NSURL::fileURLWithPath_isDirectory_("/file", YES).absoluteString()), "file://localhost/file/");
    EXPECT_EQ(shown(NSURL::fileURLWithPath_isDirectory_("/file/", NO).absoluteString()), "file://localhost/file");
    EXPECT_EQ(shown(NSURL::fileURLWithPath_isDirectory_("/", NO).absoluteString()), "file://localhost/");
}

TEST(NSURL, OfARelativePathIsRelativeToTheCurrentFolder) {
    NSURL const file = NSURL::fileURLWithPath_("no such/a:b");
    EXPECT_EQ(shown(file.relativeString()), "no%20such/a:b");
    EXPECT_EQ(shown(file.relativePath()), "no such/a:b");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_TRUE(file.path().hasSuffix_("/no such/a:b"));
    EXPECT_TRUE(file.baseURL().absoluteString().hasPrefix_("file://localhost/"));
    EXPECT_EQ(shown(NSURL::fileURLWithPath_("a:b").relativeString()), "./a:b");
    EXPECT_TRUE(NSURL::fileURLWithPath_("a:b").path().hasSuffix_("/a:b"));
}

TEST(NSURL, IsOfAFileByItsSchemeInAnyCase) {
    EXPECT_TRUE(url("file:///a").isFileURL());
    EXPECT_TRUE(url("FILE://localhost/a").isFileURL());
    EXPECT_TRUE(url("a", "file:///b").isFileURL());
    EXPECT_FALSE(url("files:///a").isFileURL());
    EXPECT_FALSE(url("a").isFileURL());
}

TEST(NSURL, IsStandardizedByRemovingDots) {
    EXPECT_EQ(shown(url("http://h/a/./b/../c?d/../e").standardizedURL().absoluteString()), "http://h/a/c?d/../e");
    EXPECT_EQ(shown(url("http://h/../a/..").standardizedURL().absoluteString()), "http://h/");
    EXPECT_EQ(shown(url("../a/../b").standardizedURL().absoluteString()), "../b");
    EXPECT_EQ(shown(url("mailto:a/../b").standardizedURL().absoluteString()), "mailto:a/../b");
    NSURL const relative = url("a/../b", "http://h/c/").standardizedURL();
    EXPECT_EQ(shown(relative.relativeString()), "b");
    EXPECT_EQ(shown(relative.absoluteString()), "http://h/c/b");
}

TEST(NSURL, KeepsItsPathAPathWithoutDots) {
    EXPECT_EQ(shown(url("a/../b:c/d").standardizedURL().absoluteString()), "./b:c/d");
    EXPECT_EQ(shown(url("a/..//b").standardizedURL().absoluteString()), ".//b");
    EXPECT_EQ(shown(url("file:/a/..//b").standardizedURL().absoluteString()), "file:/.//b");
    EXPECT_EQ(shown(url("http://h/a/..//b").standardizedURL().absoluteString()), "http://h//b");
    EXPECT_EQ(shown(url("file:///a/..//b").standardizedURL().absoluteString()), "file:////b");
    EXPECT_EQ(shown(url("b/..//c", "file:/a").absoluteString()), "file:/.//c");
}

TEST(NSURL, IsEqualByTextAndBase) {
    EXPECT_TRUE(url("http://a/").isEqual_(url("http://a/")));
    EXPECT_EQ(url("http://a/").hash(), url("http://a/").hash());
    EXPECT_TRUE(url("b", "http://a/").isEqual_(url("b", "http://a/")));
    EXPECT_FALSE(url("http://a/").isEqual_(url("http://a")));
    EXPECT_FALSE(url("http://a/").isEqual_(url("HTTP://a/")));
    EXPECT_FALSE(url("b", "http://a/").isEqual_(url("http://a/b")));
    EXPECT_FALSE(url("b", "http://a/").isEqual_(url("b")));
    EXPECT_FALSE(url("b").isEqual_(url("b", "http://a/")));
    EXPECT_FALSE(url("b").isEqual_(NSString("b")));
    EXPECT_FALSE(url("b").isEqual_(nil));
    NSURL const one = url("b");
    EXPECT_TRUE(isSame(one.copy(), one));
}

TEST(NSURL, KeepsItsTextWhenTheStringChanges) {
    NSMutableString const string = NSMutableString::stringWithString_("http://a/");
    NSURL const whole = NSURL::URLWithString_(string);
    string.setString_("b");
    EXPECT_EQ(shown(whole.absoluteString()), "http://a/");
}

TEST(NSURL, AnswersByKeyAndBySelector) {
    EXPECT_EQ(text(url("http://host/a").valueForKey_("host")), "host");
    EXPECT_TRUE(url("http://host/a").valueForKey_("query") == nil);
    EXPECT_EQ(text(url("http://host/a").performSelector_("path")), "/a");
}

TEST(NSURL, AnswersNothingForNil) {
    NSURL const no = nil;
    EXPECT_TRUE(no.absoluteString() == nil);
    EXPECT_TRUE(no.relativeString() == nil);
    EXPECT_TRUE(no.baseURL() == nil);
    EXPECT_TRUE(no.absoluteURL() == nil);
    EXPECT_TRUE(no.scheme() == nil);
    EXPECT_TRUE(no.resourceSpecifier() == nil);
    EXPECT_TRUE(no.host() == nil);
    EXPECT_TRUE(no.port() == nil);
    EXPECT_TRUE(no.user() == nil);
    EXPECT_TRUE(no.password() == nil);
    EXPECT_TRUE(no.path() == nil);
    EXPECT_TRUE(no.relativePath() == nil);
    EXPECT_TRUE(no.parameterString() == nil);
    EXPECT_TRUE(no.query() == nil);
    EXPECT_TRUE(no.fragment() == nil);
    EXPECT_TRUE(no.standardizedURL() == nil);
    EXPECT_FALSE(no.isFileURL());
}

} // namespace mac::test
