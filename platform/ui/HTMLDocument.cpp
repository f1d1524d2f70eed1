#include "platform/ui/HTMLDocument.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "platform/base/AsciiText.h"

namespace quor::platform {

namespace {

void ignoreMessage(void*, const char*, ...) {}
void ignoreError(void*, xmlErrorPtr) {}

void initParser() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Broken pages are the normal case; nothing of them reaches the console.
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    xmlSetStructuredErrorFunc(nullptr, ignoreError);
  });
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Runs of blanks become one blank; none at either end.
std::string collapse(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool pending = false;
  for (char c : s) {
    if (isBlank(c)) {
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

std::string withoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!isBlank(c)) out += c;
  return out;
}

const char* name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

bool hasAttribute(xmlNode* n, const char* attribute) { return xmlHasProp(n, BAD_CAST attribute) != nullptr; }

std::string attribute(xmlNode* n, const char* attribute) {
  xmlChar* v = xmlGetProp(n, BAD_CAST attribute);
  if (!v) return "";
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// The value of one attribute node, read from the node itself (looking it up by name again would
// make reading an element's attributes grow with the square of their number).
std::string attributeValue(xmlAttr* a) {
  if (!a->children) return "";
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  if (!v) return "";
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// The text inside an element, at most `limit` bytes (never a cut character): a link nested in
// many others would otherwise copy the same long text once per level.
std::string boundedContent(xmlNode* n, std::size_t limit) {
  std::string out;
  std::vector<xmlNode*> stack{n->children};
  while (!stack.empty() && out.size() < limit) {
    xmlNode* c = stack.back();
    stack.pop_back();
    if (!c) continue;
    stack.push_back(c->next);
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
      // One byte more than fits tells a cut text from a whole one.
      const std::size_t room = limit == std::string::npos ? limit : limit - out.size() + 1;
      const char* text = reinterpret_cast<const char*>(c->content);
      out.append(text, strnlen(text, room));
    } else if (c->type == XML_ELEMENT_NODE) {
      stack.push_back(c->children);
    }
  }
  if (out.size() <= limit) return out;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
  return out;
}

// ---------------------------------------------------------------- the page's markup, read once

bool isMarkupBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isMarkupNameChar(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '.' || c == '-';
}
// A name libxml2 takes as an attribute's: anything else it would skip as bogus.
bool isAttributeName(std::string_view n) {
  if (n.empty() || !(isAsciiLetter(n[0]) || n[0] == '_' || n[0] == ':' || n[0] == '.')) return false;
  return std::all_of(n.begin(), n.end(), isMarkupNameChar);
}
// Control characters end libxml2's reading of a comment, a script or a value: none reach it.
bool isMarkupControl(unsigned char c) { return (c < 0x20 && !isMarkupBlank(static_cast<char>(c))) || c == 0x7F; }

std::string asciiLowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Rewrites a page as plain markup in one pass over its bytes, along the lines of a browser's
// tokeniser: every start tag written out whole with at most `attributesPerElement` attributes
// (named as libxml2 names them, first of a name kept, values in double quotes), end tags bare,
// comments and declarations dropped, a "<" that opens nothing written as "&lt;", and inside a
// script or style nothing that could open a tag. libxml2 then reads exactly these tags, and
// its own reading stays linear.
class MarkupWriter {
 public:
  MarkupWriter(std::string_view in, const HTMLReadLimits& limits) : in_(in), limits_(limits) {}

  std::string write() {
    out_.reserve(in_.size() + in_.size() / 8);
    while (i_ < in_.size() && elements_ < limits_.elements) {
      const std::size_t lt = in_.find('<', i_);
      text(in_.substr(i_, lt == std::string_view::npos ? std::string_view::npos : lt - i_));
      if (lt == std::string_view::npos) break;
      i_ = lt;
      if (!markup()) {
        out_ += "&lt;";
        ++i_;
      }
    }
    return std::move(out_);
  }

 private:
  bool at(std::size_t j, char c) const { return j < in_.size() && in_[j] == c; }
  std::size_t skipBlanks(std::size_t j) const {
    while (j < in_.size() && isMarkupBlank(in_[j])) ++j;
    return j;
  }
  std::size_t after(std::string_view what, std::size_t from) const {
    const std::size_t found = in_.find(what, from);
    return found == std::string_view::npos ? in_.size() : found + what.size();
  }
  void text(std::string_view t) {
    for (char c : t)
      if (!isMarkupControl(static_cast<unsigned char>(c))) out_ += c;
  }

  // Reads what the "<" at i_ opens; false when it opens nothing (it is text).
  bool markup() {
    const std::size_t next = i_ + 1;
    if (in_.substr(i_, 4) == "<!--") {
      if (in_.substr(i_, 5) == "<!-->") {
        i_ += 5;
      } else if (in_.substr(i_, 6) == "<!--->") {
        i_ += 6;
      } else {
        i_ = after("-->", i_ + 4);
      }
      return true;
    }
    if (at(next, '!') || at(next, '?')) {
      i_ = after(">", next);
      return true;
    }
    if (at(next, '/')) {
      if (at(next + 1, '>')) {
        i_ = next + 2;
        return true;
      }
      if (next + 1 < in_.size() && isAsciiLetter(in_[next + 1])) {
        std::size_t j = next + 1;
        while (j < in_.size() && isMarkupNameChar(in_[j])) ++j;
        // Each end tag costs libxml2 a look down its open elements: stray ones past one per
        // element are dropped (the elements still close at the end of the page).
        if (endTags_ < limits_.elements) {
          out_ += "</" + asciiLowered(in_.substr(next + 1, j - next - 1)) + ">";
          ++endTags_;
        }
        i_ = after(">", j);
        return true;
      }
      if (next + 1 >= in_.size()) return false;
      i_ = after(">", next);
      return true;
    }
    if (next < in_.size() && isAsciiLetter(in_[next])) return startTag();
    return false;
  }

  bool startTag() {
    std::size_t j = i_ + 1;
    while (j < in_.size() && isMarkupNameChar(in_[j])) ++j;
    const std::string tag = asciiLowered(in_.substr(i_ + 1, j - i_ - 1));
    std::string written = "<" + tag;
    std::set<std::string> names;
    bool selfClosing = false;
    while (true) {
      while (j < in_.size() && (isMarkupBlank(in_[j]) || in_[j] == '/')) {
        if (in_[j] == '/' && at(j + 1, '>')) selfClosing = true;
        ++j;
      }
      if (j >= in_.size()) {
        i_ = in_.size();  // a tag the page never closes is no tag
        return true;
      }
      if (in_[j] == '>') {
        ++j;
        break;
      }
      const std::size_t nameStart = j;
      if (in_[j] == '=') ++j;
      while (j < in_.size() && !isMarkupBlank(in_[j]) && in_[j] != '/' && in_[j] != '>' && in_[j] != '=') ++j;
      const std::string attributeName = asciiLowered(in_.substr(nameStart, j - nameStart));
      j = skipBlanks(j);
      std::optional<std::string_view> value;
      if (at(j, '=')) {
        j = skipBlanks(j + 1);
        if (at(j, '"') || at(j, '\'')) {
          const std::size_t close = in_.find(in_[j], j + 1);
          if (close == std::string_view::npos) {
            i_ = in_.size();
            return true;
          }
          value = in_.substr(j + 1, close - j - 1);
          j = close + 1;
        } else {
          const std::size_t start = j;
          while (j < in_.size() && !isMarkupBlank(in_[j]) && in_[j] != '>') ++j;
          value = in_.substr(start, j - start);
        }
      }
      if (names.size() >= limits_.attributesPerElement || !isAttributeName(attributeName) ||
          !names.insert(attributeName).second)
        continue;
      written += " " + attributeName;
      if (value) {
        written += "=\"";
        for (char c : *value) {
          if (c == '"') {
            written += "&quot;";
          } else if (c == '<') {
            written += "&lt;";
          } else if (!isMarkupControl(static_cast<unsigned char>(c))) {
            written += c;
          }
        }
        written += '"';
      }
    }
    out_ += written + (selfClosing ? "/>" : ">");
    ++elements_;
    i_ = j;
    if (tag == "script" || tag == "style") rawText(tag);
    return true;
  }

  // A script's or style's text, up to its end tag: kept as it is, except that no "<" in it may
  // open a tag should libxml2 ever read it as markup.
  void rawText(const std::string& tag) {
    const std::string end = "</" + tag;
    std::size_t j = i_;
    while (j < in_.size()) {
      const std::size_t lt = in_.find('<', j);
      if (lt == std::string_view::npos) {
        j = in_.size();
        break;
      }
      // Where libxml2 ends it too: at "</script" (any case), whatever follows.
      if (asciiLowered(in_.substr(lt, end.size())) == end) {
        j = lt;
        break;
      }
      j = lt + 1;
    }
    for (std::size_t k = i_; k < j; ++k) {
      const char c = in_[k];
      if (isMarkupControl(static_cast<unsigned char>(c))) continue;
      out_ += c;
      if (c == '<' && k + 1 < j && !isMarkupBlank(in_[k + 1]) && in_[k + 1] != '/') out_ += ' ';
    }
    i_ = j;
    if (j < in_.size()) {
      out_ += end + ">";
      i_ = after(">", j);
    }
  }

  std::string_view in_;
  const HTMLReadLimits& limits_;
  std::size_t i_ = 0;
  std::size_t elements_ = 0;
  std::size_t endTags_ = 0;
  std::string out_;
};

// Pages in an encoding whose markup characters are not ASCII bytes (UTF-16, UTF-32) are read as
// UTF-8: the name of the character set to read them as, or none to keep the bytes as they are.
std::optional<std::string> wideEncoding(const std::string& html, const std::optional<std::string>& charset) {
  if (charset) {
    std::string key;
    for (char c : asciiLowered(*charset))
      if (c != '-' && c != '_') key += c;
    for (const char* wide : {"utf16", "utf32", "ucs2", "ucs4"})
      if (key.rfind(wide, 0) == 0) return *charset;
    return std::nullopt;
  }
  if (html.size() >= 4 && html.compare(0, 4, std::string("\xff\xfe\0\0", 4)) == 0) return "UTF-32";
  if (html.size() >= 2 && (html.compare(0, 2, "\xff\xfe") == 0 || html.compare(0, 2, "\xfe\xff") == 0)) return "UTF-16";
  return std::nullopt;
}

// The page converted to UTF-8 (what cannot be converted becomes U+FFFD); none when the system
// does not know the encoding.
std::optional<std::string> toUtf8(const std::string& html, const std::string& encoding) {
  iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) return std::nullopt;
  std::string out;
  std::string in = html;
  char* inPointer = in.data();
  std::size_t inLeft = in.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPointer = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (done != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno != EILSEQ) break;  // an incomplete character at the end
    out += "\xEF\xBF\xBD";
    ++inPointer;
    --inLeft;
  }
  iconv_close(converter);
  return out;
}

// Elements that do not break the text around them.
bool isInline(const std::string& tag) {
  static const std::set<std::string> kInline = {
      "a",    "abbr", "b", "bdi",  "bdo",   "cite", "code",   "data", "em",  "font", "i", "kbd", "label",
      "mark", "q",    "s", "samp", "small", "span", "strong", "sub",  "sup", "time", "u", "var"};
  return kInline.count(tag) > 0;
}

HTMLFormControl readControl(xmlNode* n, const std::string& tag, std::size_t textLimit) {
  HTMLFormControl c;
  c.tag = tag;
  c.name = attribute(n, "name");
  c.disabled = hasAttribute(n, "disabled");
  if (tag == "input") {
    c.type = hasAttribute(n, "type") ? asciiLower(attribute(n, "type")) : "text";
    c.checked = hasAttribute(n, "checked");
    c.value = attribute(n, "value");
    if ((c.type == "checkbox" || c.type == "radio") && !hasAttribute(n, "value")) c.value = "on";
  } else if (tag == "textarea") {
    c.type = "textarea";
    c.value = boundedContent(n, textLimit);
  } else if (tag == "button") {
    c.type = hasAttribute(n, "type") ? asciiLower(attribute(n, "type")) : "submit";
    c.value = attribute(n, "value");
  } else {  // select: the chosen option, else the first
    c.type = "select";
    xmlNode* first = nullptr;
    xmlNode* chosen = nullptr;
    std::vector<xmlNode*> stack{n->children};
    while (!stack.empty() && !chosen) {
      xmlNode* o = stack.back();
      stack.pop_back();
      for (; o; o = o->next) {
        if (o->type != XML_ELEMENT_NODE) continue;
        if (std::string(name(o)) == "option") {
          if (!first) first = o;
          if (hasAttribute(o, "selected")) {
            chosen = o;
            break;
          }
        } else if (o->children) {
          stack.push_back(o->children);
        }
      }
    }
    if (xmlNode* o = chosen ? chosen : first)
      c.value = hasAttribute(o, "value") ? attribute(o, "value") : collapse(boundedContent(o, textLimit));
  }
  return c;
}

// The calls that submit `form` when the page's script is nothing else.
bool submitsForm(const std::string& script, const HTMLForm& form) {
  std::string s = withoutBlanks(script);
  if (asciiLower(s.substr(0, 11)) == "javascript:") s = s.substr(11);
  while (!s.empty() && s.back() == ';') s.pop_back();
  std::set<std::string> calls = {"document.forms[0].submit()"};
  const std::string formName = withoutBlanks(form.name), id = withoutBlanks(form.id);
  if (!formName.empty()) {
    calls.insert("document.forms['" + formName + "'].submit()");
    calls.insert("document.forms[\"" + formName + "\"].submit()");
    calls.insert("document.forms." + formName + ".submit()");
    calls.insert("document." + formName + ".submit()");
  }
  if (!id.empty()) {
    calls.insert("document.getElementById('" + id + "').submit()");
    calls.insert("document.getElementById(\"" + id + "\").submit()");
  }
  return calls.count(s) > 0;
}

struct Walker {
  explicit Walker(const HTMLReadLimits& limits) : limits(limits) {}

  const HTMLReadLimits& limits;
  HTMLDocument doc;
  std::string text;
  // Scripts that run as the page loads: inline scripts and the body's load handler.
  std::vector<std::size_t> loadScripts;

  void element(xmlNode* n, long form, bool& skipChildren, long& childForm) {
    const std::string tag = name(n);
    for (xmlAttr* a = n->properties; a; a = a->next) {
      const std::string attr = asciiLower(reinterpret_cast<const char*>(a->name));
      if (attr.size() > 2 && attr.compare(0, 2, "on") == 0) {
        if (tag == "body" && attr == "onload") loadScripts.push_back(doc.scripts.size());
        doc.scripts.push_back(attributeValue(a));
      }
    }
    if (tag == "title" || tag == "script" || tag == "style" || tag == "template") skipChildren = true;
    if (tag == "title") {
      if (doc.title.empty()) doc.title = collapse(boundedContent(n, limits.elementText));
    } else if (tag == "script") {
      if (hasAttribute(n, "src")) {
        doc.scripts.push_back("src:" + attribute(n, "src"));
      } else {
        loadScripts.push_back(doc.scripts.size());
        doc.scripts.push_back(boundedContent(n, std::string::npos));
      }
    } else if (tag == "base") {
      if (!doc.baseHref && hasAttribute(n, "href")) doc.baseHref = collapse(attribute(n, "href"));
    } else if (tag == "a") {
      if (hasAttribute(n, "href"))
        doc.links.push_back({collapse(boundedContent(n, limits.elementText)), collapse(attribute(n, "href"))});
    } else if (tag == "form") {
      HTMLForm f;
      f.name = attribute(n, "name");
      f.id = attribute(n, "id");
      f.action = collapse(attribute(n, "action"));
      f.method = asciiLower(attribute(n, "method")) == "post" ? "post" : "get";
      childForm = static_cast<long>(doc.forms.size());
      doc.forms.push_back(std::move(f));
    } else if (form >= 0 && (tag == "input" || tag == "select" || tag == "textarea" || tag == "button")) {
      doc.forms[static_cast<std::size_t>(form)].controls.push_back(readControl(n, tag, limits.elementText));
      if (tag != "input") skipChildren = tag != "button";
    }
  }

  void walk(xmlNode* root) {
    struct Item {
      xmlNode* node;
      long form;
      bool closing;
      std::size_t depth;
    };
    std::vector<Item> stack{{root, -1, false, 0}};
    std::size_t elements = 0;
    while (!stack.empty()) {
      Item item = stack.back();
      stack.pop_back();
      xmlNode* n = item.node;
      if (item.closing) {
        text += ' ';
        continue;
      }
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content) text += reinterpret_cast<const char*>(n->content);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE && n->type != XML_HTML_DOCUMENT_NODE && n->type != XML_DOCUMENT_NODE) continue;
      if (n->type == XML_ELEMENT_NODE) {
        // Deeper elements are left out with what they hold; past the last element nothing is read.
        if (item.depth > limits.depth) continue;
        if (++elements > limits.elements) break;
      }
      bool skipChildren = false;
      long childForm = item.form;
      bool breaks = false;
      if (n->type == XML_ELEMENT_NODE) {
        element(n, item.form, skipChildren, childForm);
        breaks = !isInline(name(n));
      }
      if (breaks) {
        text += ' ';
        stack.push_back({n, item.form, true, item.depth});
      }
      if (skipChildren) continue;
      // Children go on the stack last first, so they come off in document order.
      std::vector<xmlNode*> children;
      for (xmlNode* c = n->children; c; c = c->next) children.push_back(c);
      const std::size_t childDepth = n->type == XML_ELEMENT_NODE ? item.depth + 1 : item.depth;
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        stack.push_back({*it, childForm, false, childDepth});
    }
    doc.text = collapse(text);
    if (doc.forms.size() == 1 && doc.scripts.size() == 1 && loadScripts.size() == 1 &&
        submitsForm(doc.scripts.front(), doc.forms.front())) {
      doc.submitsFormOnLoad = 0;
    }
  }
};

}  // namespace

HTMLDocument HTMLDocument::parseHTML(const std::string& html, const std::optional<std::string>& charset,
                                     const HTMLReadLimits& limits) {
  initParser();
  const std::string* source = &html;
  std::optional<std::string> converted;
  std::optional<std::string> declared;
  if (charset && !charset->empty()) declared = *charset;
  if (auto wide = wideEncoding(html, declared)) {
    converted = toUtf8(html, *wide);
    if (converted) {
      source = &*converted;
      declared = "UTF-8";
    }
  }
  const std::string markup = MarkupWriter(*source, limits).write();
  converted.reset();
  const int size = static_cast<int>(std::min<std::size_t>(markup.size(), INT_MAX));
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  const char* encoding = nullptr;
  if (declared) {
    // An encoding the parser does not know is ignored rather than losing the page.
    if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(declared->c_str())) {
      xmlCharEncCloseFunc(handler);
      encoding = declared->c_str();
    }
  }
  htmlDocPtr parsed = size > 0 ? htmlReadMemory(markup.data(), size, nullptr, encoding, options) : nullptr;
  if (!parsed) return {};
  Walker walker(limits);
  walker.walk(reinterpret_cast<xmlNode*>(parsed));
  xmlFreeDoc(parsed);
  return std::move(walker.doc);
}

HTMLDocument HTMLDocument::plainText(const std::string& text) {
  HTMLDocument doc;
  doc.text = collapse(text);
  return doc;
}

std::vector<std::pair<std::string, std::string>> HTMLDocument::formData(const HTMLForm& form) {
  static const std::set<std::string> kNotSent = {"submit", "button", "image", "reset", "file"};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& c : form.controls) {
    if (c.disabled || c.name.empty() || c.tag == "button") continue;
    if (c.tag == "input" && kNotSent.count(c.type)) continue;
    if ((c.type == "checkbox" || c.type == "radio") && !c.checked) continue;
    pairs.emplace_back(c.name, c.value);
  }
  return pairs;
}

std::string HTMLDocument::urlEncodedFormData(const std::vector<std::pair<std::string, std::string>>& pairs) {
  static const char kHex[] = "0123456789ABCDEF";
  auto encode = [](const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    return out;
  };
  std::string body;
  for (const auto& [name, value] : pairs) {
    if (!body.empty()) body += '&';
    body += encode(name) + "=" + encode(value);
  }
  return body;
}

std::string HTMLDocument::shortText(std::size_t maxCharacters) const {
  const std::string& source = title.empty() ? text : title;
  // Counted in characters: the cut never splits one.
  std::size_t count = 0, i = 0;
  for (; i < source.size(); ++i) {
    if ((static_cast<unsigned char>(source[i]) & 0xC0) == 0x80) continue;
    if (count == maxCharacters) break;
    ++count;
  }
  if (i >= source.size()) return source;
  return source.substr(0, i) + "\u2026";
}

}  // namespace quor::platform
