#include "platform/foundation/urls/CFURL.h"
#include "tests/platform/foundation/objects/Parcel.h"
#include "tests/support/Texts.h"
#include <array>
#include <gtest/gtest.h>

namespace mac::test {

namespace {

struct Ranges {
    CFRange component;
    CFRange withSeparators;
};

constexpr CFRange missing{kCFNotFound, 0};

// In the order of the components' numbers.
struct Table {
    std::string_view url;
    std::array<Ranges, 12> ranges;
};

} // namespace

TEST(CFURL, KnowsWhereEachComponentLies) {
    for (Table const& row : {
             Table{"http://www.example.co/news/",
                   {Ranges{{0, 4}, {0, 7}}, Ranges{{7, 14}, {4, 17}}, Ranges{{21, 6}, {21, 6}},
                    Ranges{missing, {27, 0}}, Ranges{missing, {7, 0}}, Ranges{missing, {7, 0}}, Ranges{missing, {7, 0}},
                    Ranges{{7, 14}, {4, 17}}, Ranges{missing, {21, 0}}, Ranges{missing, {27, 0}},
                    Ranges{missing, {27, 0}}, Ranges{missing, {27, 0}}}},
             Table{"./relPath/file.html#fragment",
                   {Ranges{missing, {0, 0}}, Ranges{missing, {0, 0}}, Ranges{{0, 19}, {0, 20}},
                    Ranges{{20, 8}, {19, 9}}, Ranges{missing, {0, 0}}, Ranges{missing, {0, 0}}, Ranges{missing, {0, 0}},
                    Ranges{missing, {0, 0}}, Ranges{missing, {0, 0}}, Ranges{missing, {19, 0}},
                    Ranges{missing, {19, 0}}, Ranges{{20, 8}, {19, 9}}}},
             Table{"scheme://user:pass@host:1/path/path2/file.html;params?query#fragment",
                   {Ranges{{0, 6}, {0, 9}}, Ranges{{9, 16}, {6, 19}}, Ranges{{25, 21}, {25, 22}},
                    Ranges{{47, 21}, {46, 22}}, Ranges{{9, 4}, {6, 8}}, Ranges{{14, 4}, {13, 6}},
                    Ranges{{9, 9}, {6, 13}}, Ranges{{19, 4}, {18, 6}}, Ranges{{24, 1}, {23, 2}},
                    Ranges{{47, 6}, {46, 8}}, Ranges{{54, 5}, {53, 7}}, Ranges{{60, 8}, {59, 9}}}},
             Table{"mailto:ann@h?q",
                   {Ranges{{0, 6}, {0, 7}}, Ranges{missing, missing}, Ranges{missing, missing}, Ranges{{7, 7}, {6, 8}},
                    Ranges{missing, missing}, Ranges{missing, missing}, Ranges{missing, missing},
                    Ranges{missing, missing}, Ranges{missing, missing}, Ranges{missing, missing},
                    Ranges{missing, missing}, Ranges{missing, missing}}},
             Table{"http://h?q",
                   {Ranges{{0, 4}, {0, 7}}, Ranges{{7, 1}, {4, 5}}, Ranges{{8, 0}, {8, 1}}, Ranges{{9, 1}, {8, 2}},
                    Ranges{missing, {7, 0}}, Ranges{missing, {7, 0}}, Ranges{missing, {7, 0}}, Ranges{{7, 1}, {4, 5}},
                    Ranges{missing, {8, 0}}, Ranges{missing, {8, 0}}, Ranges{{9, 1}, {8, 2}},
                    Ranges{missing, {10, 0}}}},
             Table{"//host/x",
                   {Ranges{missing, {0, 0}}, Ranges{{2, 4}, {0, 6}}, Ranges{{6, 2}, {6, 2}}, Ranges{missing, {8, 0}},
                    Ranges{missing, {2, 0}}, Ranges{missing, {2, 0}}, Ranges{missing, {2, 0}}, Ranges{{2, 4}, {0, 6}},
                    Ranges{missing, {6, 0}}, Ranges{missing, {8, 0}}, Ranges{missing, {8, 0}},
                    Ranges{missing, {8, 0}}}},
             Table{"//u@h",
                   {Ranges{missing, {0, 0}}, Ranges{{2, 3}, {0, 5}}, Ranges{{5, 0}, {5, 0}}, Ranges{missing, {5, 0}},
                    Ranges{{2, 1}, {0, 4}}, Ranges{missing, {3, 0}}, Ranges{{2, 1}, {0, 4}}, Ranges{{4, 1}, {3, 2}},
                    Ranges{missing, {5, 0}}, Ranges{missing, {5, 0}}, Ranges{missing, {5, 0}},
                    Ranges{missing, {5, 0}}}},
         }) {
        SCOPED_TRACE(row.url);
        for (int number = kCFURLComponentScheme; number <= kCFURLComponentFragment; ++number) {
            SCOPED_TRACE(number);
            CFRange separated;
            auto const component = static_cast<CFURLComponentType>(number);
            Ranges const& expected = row.ranges.at(static_cast<std::size_t>(number - 1));
            EXPECT_EQ(CFURLGetByteRangeForComponent(url(row.url), component, &separated), expected.component);
            EXPECT_EQ(separated, expected.withSeparators);
            EXPECT_EQ(CFURLGetByteRangeForComponent(url(row.url), component, nullptr), expected.component);
        }
    }
}

TEST(CFURL, HasNoOtherComponents) {
    CFRange separated{1, 1};
    EXPECT_EQ(CFURLGetByteRangeForComponent(url("http://a/"), static_cast<CFURLComponentType>(0), &separated), missing);
    EXPECT_EQ(separated, missing);
    EXPECT_EQ(CFURLGetByteRangeForComponent(url("http://a/"), static_cast<CFURLComponentType>(13), nullptr), missing);
    EXPECT_EQ(CFURLGetByteRangeForComponent(nil, kCFURLComponentScheme, nullptr), missing);
}

TEST(CFURL, CopiesTheBytesOfTheTextAsItWasWritten) {
    NSURL const relative = NSURL::URLWithString_relativeToURL_("b%20c", url("http://a/"));
    EXPECT_EQ(CFURLGetBytes(relative, nullptr, 0), 5);
    std::array<std::uint8_t, 6> buffer{};
    EXPECT_EQ(CFURLGetBytes(relative, buffer.data(), 4), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(CFURLGetBytes(relative, buffer.data(), 5), 5);
    EXPECT_STREQ(reinterpret_cast<char const*>(buffer.data()), "b%20c");
    EXPECT_EQ(CFURLGetBytes(nil, nullptr, 0), 0);
}

TEST(CFURL, TellsAFolderByTheEndOfItsPath) {
    for (std::string_view const folder : {"file:///", "file:///a/", "a/", ".", "..", "a/.", "a/..", "http://h/a/?q"})
        EXPECT_TRUE(CFURLHasDirectoryPath(url(folder))) << folder;
    for (std::string_view const file :
         {"file:///a", "a", "a.", "a..", "a/...", "http://h", "http://h/a?q/", "mailto:a/"})
        EXPECT_FALSE(CFURLHasDirectoryPath(url(file))) << file;
    EXPECT_TRUE(CFURLHasDirectoryPath(NSURL::URLWithString_relativeToURL_("#f", url("http://h/a/"))));
    EXPECT_FALSE(CFURLHasDirectoryPath(NSURL::URLWithString_relativeToURL_("#f", url("http://h/a"))));
    EXPECT_FALSE(CFURLHasDirectoryPath(nil));
}

TEST(CFURL, TellsAFolderByTheAbsolutePath) {
    auto const isFolder = [](std::string_view relative, std::string_view base) {
        return CFURLHasDirectoryPath(
            NSURL::URLWithString_relativeToURL_(NSString::stringWithUTF8String_(relative), url(base)));
    };
    EXPECT_TRUE(isFolder("", "http://h/a/"));
    EXPECT_TRUE(isFolder("?q", "http://h/a/b/.."));
    EXPECT_TRUE(isFolder("..", "http://h/a/b"));
    EXPECT_TRUE(isFolder("b/", "http://h"));
    EXPECT_FALSE(isFolder("", "http://h/a"));
    EXPECT_FALSE(isFolder("b", "http://h/a/"));
    EXPECT_FALSE(isFolder("", "http://h"));
    EXPECT_FALSE(isFolder("//", "file:///a/"));
    EXPECT_FALSE(isFolder("//i", "http://h/a/"));
}

TEST(CFURL, HasAnEmptyPathBehindAnAuthority) {
    struct Row {
        std::string_view text;
        CFRange path;
        CFRange separated;
    };
    for (Row const& row :
         {Row{"http://h", {8, 0}, {8, 0}}, Row{"http://h#f", {8, 0}, {8, 1}}, Row{"//h:1?p", {5, 0}, {5, 1}},
          Row{"http://u@h;p", {12, 0}, {12, 0}}, Row{"http://h:", {9, 0}, {9, 0}}}) {
        SCOPED_TRACE(row.text);
        CFRange separated;
        EXPECT_EQ(CFURLGetByteRangeForComponent(url(row.text), kCFURLComponentPath, &separated), row.path);
        EXPECT_EQ(separated, row.separated);
    }
}

TEST(CFURL, HasAPlaceForAMissingPath) {
    for (auto const& [text, place] : {std::pair("#f", 0L), std::pair("", 0L), std::pair("file://?q", 7L)}) {
        SCOPED_TRACE(text);
        CFRange separated;
        EXPECT_EQ(CFURLGetByteRangeForComponent(url(text), kCFURLComponentPath, &separated), missing);
        EXPECT_EQ(separated, (CFRange{static_cast<CFIndex>(place), 0}));
    }
}

TEST(CFURL, IsMadeOfAPath) {
    auto const make = [](NSString const& path, BOOL isDirectory) {
        return CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, isDirectory);
    };
    EXPECT_EQ(text(make("/no such", NO)), "file://localhost/no%20such");
    EXPECT_EQ(text(make("/no such", YES)), "file://localhost/no%20such/");
    EXPECT_EQ(text(make("/tmp/", NO)), "file://localhost/tmp");
    EXPECT_TRUE(make("a", NO).baseURL().isFileURL());
    EXPECT_TRUE(make("", YES) == nil);
    EXPECT_TRUE(make(nil, YES) == nil);
    EXPECT_TRUE(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, "/a", static_cast<CFURLPathStyle>(1), NO) == nil);
}

TEST(CFURL, IsMadeOfAPathsBytesAndABase) {
    auto const make = [](std::string_view bytes, BOOL isDirectory, NSURL const& base) {
        return CFURLCreateFromFileSystemRepresentationRelativeToBase(
            kCFAllocatorDefault, reinterpret_cast<std::uint8_t const*>(bytes.data()),
            static_cast<CFIndex>(bytes.size()), isDirectory, base);
    };
    NSURL const base = url("file://localhost/a/");
    EXPECT_EQ(text(make("b c", YES, base)), "b%20c/ -- file://localhost/a/");
    EXPECT_EQ(text(make("b\xE4", NO, base).absoluteURL()), "file://localhost/a/b%E4");
    EXPECT_EQ(text(make("/b", NO, base)), "file://localhost/b");
    EXPECT_TRUE(make("", NO, base) == nil);
    EXPECT_TRUE(CFURLCreateFromFileSystemRepresentationRelativeToBase(kCFAllocatorDefault, nullptr, 0, NO, base) ==
                nil);
    std::uint8_t const byte = 'a';
    EXPECT_TRUE(CFURLCreateFromFileSystemRepresentationRelativeToBase(kCFAllocatorDefault, &byte, -1, NO, base) == nil);
}

} // namespace mac::test
