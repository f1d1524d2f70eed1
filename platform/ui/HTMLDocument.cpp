#include "platform/ui/HTMLDocument.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <set>

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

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

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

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

std::string content(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  if (!c) return "";
  std::string s(reinterpret_cast<const char*>(c));
  xmlFree(c);
  return s;
}

// Elements that do not break the text around them.
bool isInline(const std::string& tag) {
  static const std::set<std::string> kInline = {
      "a",    "abbr", "b", "bdi",  "bdo",   "cite", "code",   "data", "em",  "font", "i", "kbd", "label",
      "mark", "q",    "s", "samp", "small", "span", "strong", "sub",  "sup", "time", "u", "var"};
  return kInline.count(tag) > 0;
}

HTMLFormControl readControl(xmlNode* n, const std::string& tag) {
  HTMLFormControl c;
  c.tag = tag;
  c.name = attribute(n, "name");
  c.disabled = hasAttribute(n, "disabled");
  if (tag == "input") {
    c.type = hasAttribute(n, "type") ? lower(attribute(n, "type")) : "text";
    c.checked = hasAttribute(n, "checked");
    c.value = attribute(n, "value");
    if ((c.type == "checkbox" || c.type == "radio") && !hasAttribute(n, "value")) c.value = "on";
  } else if (tag == "textarea") {
    c.type = "textarea";
    c.value = content(n);
  } else if (tag == "button") {
    c.type = hasAttribute(n, "type") ? lower(attribute(n, "type")) : "submit";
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
      c.value = hasAttribute(o, "value") ? attribute(o, "value") : collapse(content(o));
  }
  return c;
}

// The calls that submit `form` when the page's script is nothing else.
bool submitsForm(const std::string& script, const HTMLForm& form) {
  std::string s = withoutBlanks(script);
  if (lower(s.substr(0, 11)) == "javascript:") s = s.substr(11);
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
  HTMLDocument doc;
  std::string text;
  // Scripts that run as the page loads: inline scripts and the body's load handler.
  std::vector<std::size_t> loadScripts;

  void element(xmlNode* n, long form, bool& skipChildren, long& childForm) {
    const std::string tag = name(n);
    for (xmlAttr* a = n->properties; a; a = a->next) {
      const std::string attr = lower(reinterpret_cast<const char*>(a->name));
      if (attr.size() > 2 && attr.compare(0, 2, "on") == 0) {
        if (tag == "body" && attr == "onload") loadScripts.push_back(doc.scripts.size());
        doc.scripts.push_back(attribute(n, reinterpret_cast<const char*>(a->name)));
      }
    }
    if (tag == "title" || tag == "script" || tag == "style" || tag == "template") skipChildren = true;
    if (tag == "title") {
      if (doc.title.empty()) doc.title = collapse(content(n));
    } else if (tag == "script") {
      if (hasAttribute(n, "src")) {
        doc.scripts.push_back("src:" + attribute(n, "src"));
      } else {
        loadScripts.push_back(doc.scripts.size());
        doc.scripts.push_back(content(n));
      }
    } else if (tag == "base") {
      if (!doc.baseHref && hasAttribute(n, "href")) doc.baseHref = collapse(attribute(n, "href"));
    } else if (tag == "a") {
      if (hasAttribute(n, "href")) doc.links.push_back({collapse(content(n)), collapse(attribute(n, "href"))});
    } else if (tag == "form") {
      HTMLForm f;
      f.name = attribute(n, "name");
      f.id = attribute(n, "id");
      f.action = collapse(attribute(n, "action"));
      f.method = lower(attribute(n, "method")) == "post" ? "post" : "get";
      childForm = static_cast<long>(doc.forms.size());
      doc.forms.push_back(std::move(f));
    } else if (form >= 0 && (tag == "input" || tag == "select" || tag == "textarea" || tag == "button")) {
      doc.forms[static_cast<std::size_t>(form)].controls.push_back(readControl(n, tag));
      if (tag != "input") skipChildren = tag != "button";
    }
  }

  void walk(xmlNode* root) {
    struct Item {
      xmlNode* node;
      long form;
      bool closing;
    };
    std::vector<Item> stack{{root, -1, false}};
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
      bool skipChildren = false;
      long childForm = item.form;
      bool breaks = false;
      if (n->type == XML_ELEMENT_NODE) {
        element(n, item.form, skipChildren, childForm);
        breaks = !isInline(name(n));
      }
      if (breaks) {
        text += ' ';
        stack.push_back({n, item.form, true});
      }
      if (skipChildren) continue;
      // Children go on the stack last first, so they come off in document order.
      std::vector<xmlNode*> children;
      for (xmlNode* c = n->children; c; c = c->next) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, childForm, false});
    }
    doc.text = collapse(text);
    if (doc.forms.size() == 1 && doc.scripts.size() == 1 && loadScripts.size() == 1 &&
        submitsForm(doc.scripts.front(), doc.forms.front())) {
      doc.submitsFormOnLoad = 0;
    }
  }
};

}  // namespace

HTMLDocument HTMLDocument::parseHTML(const std::string& html, const std::optional<std::string>& charset) {
  initParser();
  const int size = static_cast<int>(std::min<std::size_t>(html.size(), INT_MAX));
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  const char* encoding = nullptr;
  std::string declared;
  if (charset && !charset->empty()) {
    declared = *charset;
    // An encoding the parser does not know is ignored rather than losing the page.
    if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(declared.c_str())) {
      xmlCharEncCloseFunc(handler);
      encoding = declared.c_str();
    }
  }
  htmlDocPtr parsed = size > 0 ? htmlReadMemory(html.data(), size, nullptr, encoding, options) : nullptr;
  if (!parsed) return {};
  Walker walker;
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
