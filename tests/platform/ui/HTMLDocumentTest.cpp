/*
 * Feeds HTML strings to the document reader and checks what it extracts: title, visible text,
 * links, forms, scripts and whether the page submits its form on load. Each parse returns a plain
 * value that the test then inspects, and form data is derived from a parsed form in a second step.
 * Beside ordinary pages the tests use broken bytes, several character sets and markup that exceeds
 * the reader's limits, where the result has to be a usable document cut at the limit.
 */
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
  // Runs of white space, line breaks included, become one space, and the ends are trimmed.
  EXPECT_EQ(doc.title, "Terms of Service");
  // Inline tags add no space, so "bold" and "word." join, while blocks are separated. Title,
  // style, script and the contents of the form's fields stay out; the label of the button element
  // counts as text.
  EXPECT_EQ(doc.text, "Terms One boldword. Privacy Policy B");
  EXPECT_EQ(doc.baseHref, "/base/");
  ASSERT_EQ(doc.links.size(), 1u);
  EXPECT_EQ(doc.links[0].text, "Privacy Policy");
  // The value is trimmed and its entities are decoded, so &amp; comes back as a bare ampersand.
  EXPECT_EQ(doc.links[0].href, "privacy?x=1&y=2");
  ASSERT_EQ(doc.forms.size(), 1u);
  // The method is written as POST in the page and stored in lower case.
  EXPECT_EQ(doc.forms[0].method, "post");
  EXPECT_EQ(doc.forms[0].action, "/pay");
  // Pairs keep the order of the page. An input without a value gives an empty string, a checked
  // box without one gives "on", and the select gives its chosen option. The unchecked box, the
  // disabled input and both buttons are left out.
  EXPECT_EQ(HTMLDocument::formData(doc.forms[0]),
            (Pairs{{"MD", "a&b\"c"}, {"user", ""}, {"pw", "s"}, {"keep", "on"}, {"month", "02"}, {"note", "hello"}}));
  // The inline script is kept, never run; it submits nothing.
  EXPECT_EQ(doc.scripts, (std::vector<std::string>{"var hidden = 1;"}));
  EXPECT_FALSE(doc.submitsFormOnLoad);
}

// Only a page whose one script submits its one form on load submits itself.
TEST(HTMLDocumentTest, RecognisesOnlyTheSelfSubmittingForm) {
  // The form carries a name and an id, so the cases below can reach it by index, by id or by name.
  const std::string form = R"(<form name="acs" id="f1" method="post" action="https://acs.example/pa">
                              <input type="hidden" name="PaReq" value="x"></form>)";
  // The accepted cases differ only in how they reach the form and where the call stands. Each
  // refused one breaks a single condition: an index past the only form, a further statement or
  // script, a second form, a click handler instead of loading, or no call at all.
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
    // The page is printed on failure, since the cases have no names of their own.
    EXPECT_EQ(doc.submitsFormOnLoad.has_value(), c.submits) << c.html;
  }
}

TEST(HTMLDocumentTest, EncodesFormDataAsBrowsersDo) {
  // A space becomes a plus sign, and a literal plus is escaped so the two stay distinct. The é is
  // escaped as its two UTF-8 bytes, and an empty value keeps its equals sign.
  EXPECT_EQ(HTMLDocument::urlEncodedFormData({{"PaRes", "ab+/c=="}, {"MD", ""}, {"a b", "x&y~é"}}),
            "PaRes=ab%2B%2Fc%3D%3D&MD=&a+b=x%26y%7E%C3%A9");
}

TEST(HTMLDocumentTest, AnyBytesGiveADocument) {
  // The string starting with a zero byte needs an explicit length. Its nine bytes are the eight
  // written ones and the literal's terminator, so it ends in a zero byte as well.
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
  // 5000 open elements, none of them closed, with the title in front of them and a link at the
  // bottom.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  // The parser stops descending at its depth limit; what came before stays.
  EXPECT_EQ(HTMLDocument::parseHTML("<title>deep</title>" + deep + "<a href=x>end</a>").title, "deep");
  // A declared character set the parser does not know is ignored, not fatal.
  EXPECT_EQ(HTMLDocument::parseHTML("<title>Caf\xc3\xa9</title>", std::string("no-such-set")).title, "Caf\xc3\xa9");
  // The single byte E9 is é in ISO 8859-1, and the result comes back as UTF-8, where the same
  // letter takes two bytes.
  EXPECT_EQ(HTMLDocument::parseHTML("<title>Caf\xe9</title>", std::string("iso-8859-1")).title, "Caf\xc3\xa9");
}

// A page built to make reading slow (an element with endless attributes, endless elements or
// nesting, a long text in every one of many nested links) is read only within the limits.
TEST(HTMLDocumentTest, ReadingStaysWithinItsLimits) {
  // Limits small enough that short inputs go over them, so each rule can be checked with exact
  // results.
  HTMLReadLimits small;
  small.attributesPerElement = 3;
  small.elements = 12;
  small.depth = 6;
  small.elementText = 8;

  std::string handlers = "<div";
  // The ten attributes have different names, so it is the limit of three that drops h3 to h9 and
  // not the rule about repeated names.
  for (int i = 0; i < 10; ++i) handlers += " onclick" + std::to_string(i) + "=\"h" + std::to_string(i) + "()\"";
  handlers += ">x</div>";
  const auto many = HTMLDocument::parseHTML(handlers, std::nullopt, small);
  EXPECT_EQ(many.scripts, (std::vector<std::string>{"h0()", "h1()", "h2()"}));

  // The first of two same-named attributes counts, as browsers read it.
  const auto named = HTMLDocument::parseHTML("<form><input name=a name=b value=1></form>");
  ASSERT_EQ(named.forms.size(), 1u);
  EXPECT_EQ(named.forms[0].controls.at(0).name, "a");

  std::string links;
  for (int i = 0; i < 30; ++i) links += "<a href=\"/l" + std::to_string(i) + "\">L" + std::to_string(i) + "</a>";
  const auto bounded = HTMLDocument::parseHTML(links, std::nullopt, small);
  EXPECT_FALSE(bounded.links.empty());
  // Thirty links meet a limit of twelve elements. Only the bound is checked, not an exact number,
  // and the first link shows that reading keeps the start of the page.
  EXPECT_LT(bounded.links.size(), small.elements);
  EXPECT_EQ(bounded.links.front().href, "/l0");

  // The other limits keep their defaults, so a missing link can only be due to the depth.
  HTMLReadLimits shallowOnly;
  shallowOnly.depth = 6;
  std::string nested = "<div><a href=\"/top\">top</a>";
  // With the outer one this makes eleven open elements above the second link, beyond the depth of
  // six.
  for (int i = 0; i < 10; ++i) nested += "<div>";
  nested += "<a href=\"/deep\">deep</a>";
  const auto shallow = HTMLDocument::parseHTML(nested, std::nullopt, shallowOnly);
  ASSERT_EQ(shallow.links.size(), 1u);
  EXPECT_EQ(shallow.links[0].href, "/top");

  const auto longText = HTMLDocument::parseHTML("<title>A very long title</title><a href=x>click here now</a>",
                                                std::nullopt, small);
  // Cut after eight characters, the space included. The limit applies to each element's text
  // separately, so the link below gets its own eight.
  EXPECT_EQ(longText.title, "A very l");
  EXPECT_EQ(longText.links.at(0).text, "click he");

  // With the usual limits, the attack's shape: thousands of handlers on one element.
  std::string flood = "<body";
  for (int i = 0; i < 5000; ++i) flood += " onx" + std::to_string(i) + "=a";
  flood += ">x</body>";
  // Compared with the default limits themselves, so the check stays right if that default is
  // changed.
  EXPECT_EQ(HTMLDocument::parseHTML(flood).scripts.size(), HTMLReadLimits{}.attributesPerElement);
}

// The page's markup is read once, as a browser reads it: what a comment, a quoted value or a
// script holds never becomes a tag, and what they hide comes back whole.
TEST(HTMLDocumentTest, CommentsValuesAndScriptsHoldNoTags) {
  // The opener that closes at once is a complete, empty comment, so the link after it is real. The
  // last tag has no end and gives no link.
  const auto doc = HTMLDocument::parseHTML(R"(<title>T</title>
      <!-- <a href="/commented">c</a> --><!--> <a href="/after-short">s</a>
      <p title='<a href="/in-value">v</a>'>Text &lt;b&gt; &amp; more</p>
      <script>if (a<b && c</d) { x = "<a href='/in-script'>"; }</script>
      <a href="/real" data-x=1 checked>Real</a>
      <a href = /unquoted?x=1&amp;y=2 >Bare</a>
      <form><input type=checkbox name=c checked><textarea name=t>1 < 2</textarea></form>
      <a href="/unfinished)");
  std::vector<std::string> hrefs;
  for (const auto& link : doc.links) hrefs.push_back(link.href);
  // The links inside the comment, the attribute value and the script are absent, and the unquoted
  // address is decoded just like a quoted one.
  EXPECT_EQ(hrefs, (std::vector<std::string>{"/after-short", "/real", "/unquoted?x=1&y=2"}));
  EXPECT_EQ(doc.title, "T");
  // Escaped brackets become characters of the text and do not open an element.
  EXPECT_NE(doc.text.find("Text <b> & more"), std::string::npos) << doc.text;
  ASSERT_EQ(doc.scripts.size(), 1u);
  EXPECT_NE(doc.scripts[0].find("x = "), std::string::npos);
  EXPECT_EQ(doc.scripts[0].find("<a"), std::string::npos);
  ASSERT_EQ(doc.forms.size(), 1u);
  // Inside the textarea a lone less-than sign is ordinary text.
  EXPECT_EQ(HTMLDocument::formData(doc.forms[0]),
            (std::vector<std::pair<std::string, std::string>>{{"c", "on"}, {"t", "1 < 2"}}));
  // Wide encodings are read as what they spell.
  std::string wide;
  // In UTF-16LE an ASCII character is its own byte followed by a zero byte.
  for (char c : std::string("<title>OK</title>")) wide += {c, '\0'};
  EXPECT_EQ(HTMLDocument::parseHTML(wide, std::string("UTF-16LE")).title, "OK");
  // No character set is given here; the byte order mark at the front is enough to choose the
  // encoding.
  EXPECT_EQ(HTMLDocument::parseHTML("\xff\xfe" + wide).title, "OK");
}

TEST(HTMLDocumentTest, ShortTextPrefersTheTitleAndCutsWholeCharacters) {
  EXPECT_EQ(HTMLDocument::parseHTML("<title>Privacy</title><p>long text</p>").shortText(), "Privacy");
  // The limit counts characters, not bytes: after trimming, é, t, é, a space and d make five,
  // though they take seven bytes. The ellipsis is added on top of the limit.
  EXPECT_EQ(HTMLDocument::plainText("  \u00e9t\u00e9  d\u00e9j\u00e0 vu ").shortText(5), "\u00e9t\u00e9 d\u2026");
  // A text of exactly the limit is not cut and gets no ellipsis.
  EXPECT_EQ(HTMLDocument::plainText("short").shortText(5), "short");
}

}  // namespace
}  // namespace quor::platform
