#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/HTMLDocument.h"

namespace quor::platform {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(HTMLDocumentTest, ReadsTitleTextLinksAndForms) {
  const auto doc = HTMLDocument::parseHTML(R"(<!DOCTYPE html><html><head>
      <title>  Terms
        of Service </title><base href="/base/"><style>p { color: red }</style></head>
      <body><h1>Terms</h1><p>One <b>bold</b>word.</p><script>var hidden = 1;</script>
      <a href=" privacy?x=1&amp;y=2 ">Privacy <i>Policy</i></a>
      <form name="f" action="/pay" method="POST">
        <input type="hidden" name="MD" value="a&amp;b&quot;c">
        <input name="user"><input type="password" name="pw" value="s">
        <input type="checkbox" name="keep" checked><input type="checkbox" name="skip" value="1">
        <select name="month"><option value="01">Jan</option><option value="02" selected>Feb</option></select>
        <textarea name="note">hello</textarea><input name="off" value="x" disabled>
        <input type="submit" name="go" value="Go"><button name="b">B</button>
      </form></body></html>)");
  EXPECT_EQ(doc.title, "Terms of Service");
  EXPECT_EQ(doc.text, "Terms One boldword. Privacy Policy B");
  EXPECT_EQ(doc.baseHref, "/base/");
  ASSERT_EQ(doc.links.size(), 1u);
  EXPECT_EQ(doc.links[0].text, "Privacy Policy");
  EXPECT_EQ(doc.links[0].href, "privacy?x=1&y=2");
  ASSERT_EQ(doc.forms.size(), 1u);
  EXPECT_EQ(doc.forms[0].method, "post");
  EXPECT_EQ(doc.forms[0].action, "/pay");
  EXPECT_EQ(HTMLDocument::formData(doc.forms[0]),
            (Pairs{{"MD", "a&b\"c"}, {"user", ""}, {"pw", "s"}, {"keep", "on"}, {"month", "02"}, {"note", "hello"}}));
  // The inline script is kept, never run; it submits nothing.
  EXPECT_EQ(doc.scripts, (std::vector<std::string>{"var hidden = 1;"}));
  EXPECT_FALSE(doc.submitsFormOnLoad);
}

// Only a page whose one script submits its one form on load submits itself.
TEST(HTMLDocumentTest, RecognisesOnlyTheSelfSubmittingForm) {
  const std::string form = R"(<form name="acs" id="f1" method="post" action="https://acs.example/pa">
                              <input type="hidden" name="PaReq" value="x"></form>)";
  struct Case {
    std::string html;
    bool submits;
  } cases[] = {
      {"<body onload=\"document.forms[0].submit()\">" + form + "</body>", true},
      {"<body onload=\"javascript: document.forms[0].submit();\">" + form + "</body>", true},
      {"<body>" + form + "<script>\n  document.getElementById('f1').submit();\n</script></body>", true},
      {"<body onload=\"document.acs.submit()\">" + form + "</body>", true},
      {"<body onload=\"document.forms[1].submit()\">" + form + "</body>", false},
      {"<body onload=\"steal(); document.forms[0].submit()\">" + form + "</body>", false},
      {"<body onload=\"document.forms[0].submit()\">" + form + "<script>track()</script></body>", false},
      {"<body onload=\"document.forms[0].submit()\">" + form + "<script src=\"x.js\"></script></body>", false},
      {"<body onload=\"document.forms[0].submit()\">" + form + form + "</body>", false},
      {"<body>" + form + "<a onclick=\"document.forms[0].submit()\">go</a></body>", false},
      {"<body>" + form + "</body>", false},
  };
  for (const auto& c : cases) {
    const auto doc = HTMLDocument::parseHTML(c.html);
    EXPECT_EQ(doc.submitsFormOnLoad.has_value(), c.submits) << c.html;
  }
}

TEST(HTMLDocumentTest, EncodesFormDataAsBrowsersDo) {
  EXPECT_EQ(HTMLDocument::urlEncodedFormData({{"PaRes", "ab+/c=="}, {"MD", ""}, {"a b", "x&y~é"}}),
            "PaRes=ab%2B%2Fc%3D%3D&MD=&a+b=x%26y%7E%C3%A9");
}

TEST(HTMLDocumentTest, AnyBytesGiveADocument) {
  const std::string inputs[] = {"",
                                "<",
                                "<<<>>>&&&;",
                                std::string("\0\xff\xfe<html", 9),
                                std::string(100000, '<') + "div",
                                "<title>x</title></html></html><p>after"};
  for (const auto& in : inputs) {
    const auto doc = HTMLDocument::parseHTML(in);
    EXPECT_FALSE(doc.submitsFormOnLoad);
  }
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  // The parser stops descending at its depth limit; what came before stays.
  EXPECT_EQ(HTMLDocument::parseHTML("<title>deep</title>" + deep + "<a href=x>end</a>").title, "deep");
  // A declared character set the parser does not know is ignored, not fatal.
  EXPECT_EQ(HTMLDocument::parseHTML("<title>Caf\xc3\xa9</title>", std::string("no-such-set")).title, "Caf\xc3\xa9");
  EXPECT_EQ(HTMLDocument::parseHTML("<title>Caf\xe9</title>", std::string("iso-8859-1")).title, "Caf\xc3\xa9");
}

TEST(HTMLDocumentTest, ShortTextPrefersTheTitleAndCutsWholeCharacters) {
  EXPECT_EQ(HTMLDocument::parseHTML("<title>Privacy</title><p>long text</p>").shortText(), "Privacy");
  EXPECT_EQ(HTMLDocument::plainText("  \u00e9t\u00e9  d\u00e9j\u00e0 vu ").shortText(5), "\u00e9t\u00e9 d\u2026");
  EXPECT_EQ(HTMLDocument::plainText("short").shortText(5), "short");
}

}  // namespace
}  // namespace quor::platform
