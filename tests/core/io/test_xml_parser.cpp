// The XML pull parser: node streams of small documents (tags, text, comments,
// CDATA, instructions, declarations, references, malformed input), the end of
// a document, lines, seeking and skipping, the opening operations and their
// reports, reads that never pass the end of a caller's bytes, and the node
// streams of real files against Python's SAX parser.

#include "core/io/xml_parser.h"

#include "core/object/class_db.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

Vector<uint8_t> bytes_of(const std::string &p_text) {
	Vector<uint8_t> bytes;
	bytes.resize(p_text.size());
	if (!p_text.empty()) {
		memcpy(bytes.ptrw(), p_text.data(), p_text.size());
	}
	return bytes;
}

// The current node in a compact form: "<a x=\"1\">", "<b/>", "</a>",
// "text:...", "comment:...", "cdata:...", "unknown:...".
std::string describe(XMLParser &p_parser) {
	switch (p_parser.get_node_type()) {
		case XMLParser::NODE_ELEMENT: {
			std::string out = "<" + to_std(p_parser.get_node_name());
			for (int i = 0; i < p_parser.get_attribute_count(); i++) {
				out += " " + to_std(p_parser.get_attribute_name(i)) + "=\"" + to_std(p_parser.get_attribute_value(i)) + "\"";
			}
			return out + (p_parser.is_empty() ? "/>" : ">");
		}
		case XMLParser::NODE_ELEMENT_END:
			return "</" + to_std(p_parser.get_node_name()) + ">";
		case XMLParser::NODE_TEXT:
			return "text:" + to_std(p_parser.get_node_data());
		case XMLParser::NODE_COMMENT:
			return "comment:" + to_std(p_parser.get_node_name());
		case XMLParser::NODE_CDATA:
			return "cdata:" + to_std(p_parser.get_node_name());
		case XMLParser::NODE_UNKNOWN:
			return "unknown:" + to_std(p_parser.get_node_name());
		case XMLParser::NODE_NONE:
			break;
	}
	return "none";
}

// Reads to the end; a runaway parser fails instead of hanging.
std::vector<std::string> read_all(XMLParser &p_parser, bool p_with_positions = false) {
	std::vector<std::string> nodes;
	while (p_parser.read() == OK) {
		std::string node = describe(p_parser);
		if (p_with_positions) {
			node += " @" + std::to_string(p_parser.get_node_offset()) + ":" + std::to_string(p_parser.get_current_line());
		}
		nodes.push_back(node);
		if (nodes.size() > 1000000) {
			ADD_FAILURE() << "the parser does not reach the end";
			break;
		}
	}
	return nodes;
}

std::vector<std::string> parse(const std::string &p_text) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->open_buffer(bytes_of(p_text)), OK);
	return read_all(*parser.ptr());
}

// Bytes that end right before an unreadable page: a read past their end
// crashes the test.
class GuardedBytes {
	uint8_t *map = nullptr;
	size_t map_size = 0;
	uint8_t *bytes = nullptr;

public:
	explicit GuardedBytes(const std::string &p_text) {
		const size_t page = (size_t)sysconf(_SC_PAGESIZE);
		map_size = ((p_text.size() + page - 1) / page + 1) * page;
		void *mem = mmap(nullptr, map_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (mem == MAP_FAILED) {
			ADD_FAILURE() << "mmap failed";
			return;
		}
		map = (uint8_t *)mem;
		uint8_t *guard = map + map_size - page;
		EXPECT_EQ(mprotect(guard, page, PROT_NONE), 0);
		bytes = guard - p_text.size();
		memcpy(bytes, p_text.data(), p_text.size());
	}
	~GuardedBytes() {
		if (map) {
			munmap(map, map_size);
		}
	}
	GuardedBytes(const GuardedBytes &) = delete;
	GuardedBytes &operator=(const GuardedBytes &) = delete;

	const uint8_t *data() const { return bytes; }
};

TEST(XMLParser, NodeStreamsOfSmallDocuments) {
	const struct Case {
		const char *name;
		std::string xml;
		std::vector<std::string> nodes;
	} cases[] = {
		{ "elements, empty elements and attributes",
				"<a><b/><c x=\"1\" y='2'/><br/></a>",
				{ "<a>", "<b/>", "<c x=\"1\" y=\"2\"/>", "<br/>", "</a>" } },
		{ "one line feed between tags is dropped, a longer run is text",
				"<a>\n<b/>\n  <c/>\r\n</a>",
				{ "<a>", "<b/>", "text:\n  ", "<c/>", "</a>" } },
		{ "text is not trimmed and has its references replaced",
				"<a> 1 &lt; 2 &amp;&amp; &#65;&#x42; &quot;&apos;&gt; &bogus; & </a>",
				{ "<a>", "text: 1 < 2 && AB \"'> &bogus; & ", "</a>" } },
		{ "attribute values have their references replaced",
				"<a x='&quot;q&quot;' y=\"it's\" z=\"&#233;&lt;\"/>",
				{ "<a x=\"\"q\"\" y=\"it's\" z=\"\xc3\xa9<\"/>" } },
		{ "CDATA keeps its content as written",
				"<a><![CDATA[x &lt; <y> ]] ]>]]></a>",
				{ "<a>", "cdata:x &lt; <y> ]] ]>", "</a>" } },
		{ "comments keep their text without the hyphens and references",
				"<!-- a &amp; b -->\n<!---->\n<r/>",
				{ "comment: a &amp; b ", "comment:", "<r/>" } },
		{ "the XML declaration and instructions",
				"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><?pi data?></r>",
				{ "unknown:?xml version=\"1.0\" encoding=\"UTF-8\"?", "<r>", "unknown:?pi data?", "</r>" } },
		{ "a document type with an internal subset is one comment",
				"<!DOCTYPE r [\n<!ELEMENT r EMPTY>\n<!ATTLIST r a CDATA #IMPLIED>\n]>\n<r/>",
				{ "comment:DOCTYPE r [\n<!ELEMENT r EMPTY>\n<!ATTLIST r a CDATA #IMPLIED>\n]", "<r/>" } },
		{ "an attribute without a value takes the next quoted string",
				"<a b c=\"1\" d=\"2\"></a>",
				{ "<a b=\"1\" d=\"2\">", "</a>" } },
		{ "a closing tag keeps the space before its greater-than sign",
				"<a></a >",
				{ "<a>", "</a >" } },
		{ "duplicate attributes are kept in order",
				"<a k=\"1\" k=\"2\"/>",
				{ "<a k=\"1\" k=\"2\"/>" } },
		{ "a space before the slash of an empty element",
				"<a x=\"1\" />",
				{ "<a x=\"1\"/>" } },
		{ "UTF-8 names, values and text",
				"<\xc3\xa9 \xc3\xbc=\"\xe6\x97\xa5\">\xe6\x97\xa5\xe6\x9c\xac</\xc3\xa9>",
				{ "<\xc3\xa9 \xc3\xbc=\"\xe6\x97\xa5\">", "text:\xe6\x97\xa5\xe6\x9c\xac", "</\xc3\xa9>" } },
		{ "text after the last tag",
				"<a/>xyz",
				{ "<a/>", "text:xyz" } },
		{ "one byte of text after the last tag",
				"<a/>x",
				{ "<a/>", "text:x" } },
		{ "a document of one byte of text",
				"x",
				{ "text:x" } },
		{ "a trailing line break ends the document",
				"<a/>\r\n",
				{ "<a/>" } },
		{ "a lone less-than sign at the end starts no node",
				"<a>t<",
				{ "<a>", "text:t" } },
		{ "an unterminated comment runs to the end",
				"<a><!-- never closed",
				{ "<a>", "comment: never closed" } },
		{ "an unterminated CDATA section runs to the end",
				"<![CDATA[abc]]",
				{ "cdata:abc]]" } },
		{ "a truncated CDATA opener has no content",
				"<![CDA",
				{ "cdata:" } },
		{ "an unterminated attribute value runs to the end",
				"<a x=\"1",
				{ "<a x=\"1\">" } },
		{ "an attribute without any quoted string is dropped",
				"<a x=1>",
				{ "<a>" } },
		{ "a zero byte ends the document",
				std::string("<a>ab\0<b/>", 10),
				{ "<a>", "text:ab" } },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(parse(c.xml), c.nodes);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST(XMLParser, EmptyElementAndAttributesLastOnlyUntilTheNextTag) {
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open_buffer(bytes_of("<a x=\"1\"/>some text<!--c--><b></b>")), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_TRUE(parser->is_empty());
	// Text and comments leave what the last tag set.
	for (XMLParser::NodeType type : { XMLParser::NODE_TEXT, XMLParser::NODE_COMMENT }) {
		ASSERT_EQ(parser->read(), OK);
		EXPECT_EQ(parser->get_node_type(), type);
		EXPECT_TRUE(parser->is_empty());
		EXPECT_EQ(to_std(parser->get_named_attribute_value_safe("x")), "1");
	}
	ASSERT_EQ(parser->read(), OK);
	EXPECT_FALSE(parser->is_empty());
	EXPECT_FALSE(parser->has_attribute("x"));
}

TEST(XMLParser, EndOfDocumentKeepsTheLastNode) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_NONE);
	EXPECT_EQ(parser->read(), ERR_FILE_EOF); // No document yet.

	// The trailing line break is passed over but gives no node.
	const std::string xml = "<r>\n  <a k=\"v\"/>\n</r>\r\n";
	ASSERT_EQ(parser->open_buffer(bytes_of(xml)), OK);
	std::vector<std::string> nodes = read_all(*parser.ptr(), true);
	EXPECT_EQ(nodes, (std::vector<std::string>{ "<r> @0:0", "text:\n   @3:1", "<a k=\"v\"/> @6:1", "</r> @16:2" }));
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(parser->read(), ERR_FILE_EOF);
		EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
		EXPECT_EQ(to_std(parser->get_node_name()), "r");
		EXPECT_EQ(parser->get_node_offset(), 16u); // Where the read began, before the line feed.
	}

	// Opening another document does not reset the node.
	ASSERT_EQ(parser->open_buffer(bytes_of("<z/>")), OK);
	EXPECT_EQ(to_std(parser->get_node_name()), "r");
	EXPECT_EQ(parser->get_current_line(), 0u);
}

TEST(XMLParser, LinesCountEveryLineFeedPassed) {
	Ref<XMLParser> parser;
	parser.instantiate();
	const std::string xml = "<a\n x=\"1\n2\">\n<!-- one\ntwo\nthree -->\r\n<![CDATA[\n]]>text\nmore<b/>";
	ASSERT_EQ(parser->open_buffer(bytes_of(xml)), OK);
	EXPECT_EQ(read_all(*parser.ptr(), true), (std::vector<std::string>{
													 "<a x=\"1\n2\"> @0:2",
													 "comment: one\ntwo\nthree  @12:5",
													 "cdata:\n @35:7",
													 "text:text\nmore @50:8",
													 "<b/> @59:8",
											 }));
}

TEST(XMLParser, AccessorReports) {
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open_buffer(bytes_of("<a Key=\"1\" key=\"2\">text</a>")), OK);
	ASSERT_EQ(parser->read(), OK);

	ErrorCapture capture;
	// Names compare with their case; the first match wins.
	EXPECT_TRUE(parser->has_attribute("Key"));
	EXPECT_FALSE(parser->has_attribute("KEY"));
	EXPECT_EQ(to_std(parser->get_named_attribute_value("key")), "2");
	EXPECT_EQ(to_std(parser->get_named_attribute_value_safe("nope")), "");
	EXPECT_TRUE(capture.errors.empty());

	const struct Case {
		const char *name;
		std::function<String()> call;
		std::string error;
		std::string message;
	} cases[] = {
		{ "missing attribute", [&] { return parser->get_named_attribute_value("nope"); }, "Condition \"idx < 0\" is true. Returning: \"\"", "Attribute not found: 'nope'." },
		{ "index -1", [&] { return parser->get_attribute_name(-1); }, "Index p_idx = -1 is out of bounds (attributes.size() = 2).", "" },
		{ "index of the count", [&] { return parser->get_attribute_value(2); }, "Index p_idx = 2 is out of bounds (attributes.size() = 2).", "" },
		{ "data of an element", [&] { return parser->get_node_data(); }, "Condition \"node_type != NODE_TEXT\" is true. Returning: \"\"", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_EQ(to_std(c.call()), "");
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].file, "core/io/xml_parser.cpp");
	}

	ASSERT_EQ(parser->read(), OK);
	capture.clear();
	EXPECT_EQ(to_std(parser->get_node_name()), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"node_type == NODE_TEXT\" is true. Returning: \"\"");
	EXPECT_EQ(to_std(parser->get_node_data()), "text");
}

TEST(XMLParser, SeekReadsTheNodeAtAnOffset) {
	Ref<XMLParser> parser;
	parser.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(parser->seek(0), ERR_FILE_EOF);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"data\" is null.");

	const std::string xml = "<r>\n<a x=\"1\"/>\n<b>t</b></r>";
	ASSERT_EQ(parser->open_buffer(bytes_of(xml)), OK);
	const uint64_t at_b = xml.find("<b>");
	ASSERT_EQ(parser->seek(at_b), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<b>");
	EXPECT_EQ(parser->get_node_offset(), at_b);
	EXPECT_EQ(parser->get_current_line(), 0u); // Not recomputed.
	ASSERT_EQ(parser->seek(xml.find("<a")), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<a x=\"1\"/>");

	for (uint64_t pos : { (uint64_t)xml.size(), (uint64_t)xml.size() + 10 }) {
		capture.clear();
		EXPECT_EQ(parser->seek(pos), ERR_FILE_EOF);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF");
	}
	// The last byte is a valid position.
	EXPECT_EQ(parser->seek(xml.size() - 1), OK);
	EXPECT_EQ(describe(*parser.ptr()), "text:>");
}

TEST(XMLParser, SkipSectionStopsOnTheMatchingClosingTag) {
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open_buffer(bytes_of("<r><s><s><e/>x</s><!-- <s> --><t/></s><after/><open>")), OK);
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	parser->skip_section();
	EXPECT_EQ(describe(*parser.ptr()), "</s>");
	EXPECT_EQ(parser->get_node_offset(), 34u);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(describe(*parser.ptr()), "<after/>");
	parser->skip_section(); // Empty element: nothing to skip.
	EXPECT_EQ(describe(*parser.ptr()), "<after/>");
	ASSERT_EQ(parser->read(), OK);
	parser->skip_section(); // Never closed: stops at the end.
	EXPECT_EQ(describe(*parser.ptr()), "<open>");
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

TEST(XMLParser, OpeningOperations) {
	UnixFileAccessScope files;
	TempDir dir;
	write_file(dir.file("doc.xml"), std::string("<a>file</a>"));
	write_file(dir.file("empty.xml"), std::string());

	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open(String::utf8(dir.file("doc.xml").c_str())), OK);
	EXPECT_EQ(read_all(*parser.ptr()), (std::vector<std::string>{ "<a>", "text:file", "</a>" }));

	ErrorCapture capture;
	// A missing file leaves the open document as it was.
	ASSERT_EQ(parser->seek(0), OK);
	const std::string missing = dir.file("missing.xml");
	EXPECT_EQ(parser->open(String::utf8(missing.c_str())), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.errors[0].message, "Cannot open file '" + missing + "'.");
	EXPECT_EQ(read_all(*parser.ptr()), (std::vector<std::string>{ "text:file", "</a>" }));

	capture.clear();
	EXPECT_EQ(parser->open(String::utf8(dir.file("empty.xml").c_str())), ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"length < 1\" is true. Returning: ERR_FILE_CORRUPT");
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);

	capture.clear();
	EXPECT_EQ(parser->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(parser->_open_buffer(nullptr, 0), ERR_INVALID_DATA);
	const uint8_t byte = '<';
	EXPECT_EQ(parser->_open_buffer(&byte, 0), ERR_INVALID_DATA);
	EXPECT_EQ(parser->_open_buffer(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_buffer.is_empty()\" is true. Returning: ERR_INVALID_DATA",
									   "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA",
									   "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA",
									   "Parameter \"p_buffer\" is null.",
							   }));
	EXPECT_EQ(capture.errors[3].function, "_open_buffer");

	// The owned copy is independent of the array it came from.
	Vector<uint8_t> bytes = bytes_of("<x/>");
	ASSERT_EQ(parser->open_buffer(bytes), OK);
	bytes.write[1] = 'y';
	EXPECT_EQ(read_all(*parser.ptr()), (std::vector<std::string>{ "<x/>" }));
}

// Every prefix of a document with every construct, read in place from bytes
// followed by an unreadable page, gives the same nodes as its owned copy.
TEST(XMLParser, ReadsNeverPassTheEndOfCallerBytes) {
	const std::string xml =
			"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY>]>\n<!-- c -->"
			"<r a=\"1 &amp; 2\" b='x' c d=\"\xc3\xa9\"><![CDATA[ d ]]>t &lt;&#x41;\n<e/><f g=\"h\" /></r >\r\n"
			"<!x><?p?><br/>z";
	ErrorCapture capture; // Cut UTF-8 sequences report decoding errors.
	for (size_t n = 1; n <= xml.size(); n++) {
		SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
		const std::string prefix = xml.substr(0, n);
		GuardedBytes guarded(prefix);
		Ref<XMLParser> in_place;
		in_place.instantiate();
		ASSERT_EQ(in_place->_open_buffer(guarded.data(), n), OK);
		Ref<XMLParser> owned;
		owned.instantiate();
		ASSERT_EQ(owned->open_buffer(bytes_of(prefix)), OK);
		const std::vector<std::string> nodes = read_all(*in_place.ptr(), true);
		EXPECT_EQ(nodes, read_all(*owned.ptr(), true));
		if (n == xml.size()) {
			EXPECT_EQ(nodes.size(), 13u);
			EXPECT_EQ(nodes.back(), "text:z @" + std::to_string(n - 1) + ":4");
		}
		// Seeking to every offset stays inside too.
		for (size_t pos = 0; pos < n; pos++) {
			in_place->seek(pos);
		}
	}
}

TEST(XMLParser, ScriptBindings) {
	if (!ClassDB::class_exists("XMLParser")) {
		ClassDB::register_class<XMLParser>();
	}
	const char *constants[] = { "NODE_NONE", "NODE_ELEMENT", "NODE_ELEMENT_END", "NODE_TEXT", "NODE_COMMENT", "NODE_CDATA", "NODE_UNKNOWN" };
	for (int i = 0; i < 7; i++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("XMLParser", constants[i], &found), i);
		EXPECT_TRUE(found) << constants[i];
		EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("XMLParser", constants[i])), "NodeType");
	}

	Ref<XMLParser> parser;
	parser.instantiate();
	XMLParser *p = parser.ptr();
	EXPECT_EQ((int)call_bound("XMLParser", p, "open_buffer", { Variant(bytes_of("<a x=\"1\">t</a>")) }), OK);
	EXPECT_EQ((int)call_bound("XMLParser", p, "read"), OK);
	EXPECT_EQ((int)call_bound("XMLParser", p, "get_node_type"), XMLParser::NODE_ELEMENT);
	EXPECT_EQ(to_std(call_bound("XMLParser", p, "get_node_name")), "a");
	EXPECT_EQ((int)call_bound("XMLParser", p, "get_attribute_count"), 1);
	EXPECT_EQ(to_std(call_bound("XMLParser", p, "get_attribute_name", { 0 })), "x");
	EXPECT_EQ(to_std(call_bound("XMLParser", p, "get_attribute_value", { 0 })), "1");
	EXPECT_TRUE((bool)call_bound("XMLParser", p, "has_attribute", { "x" }));
	EXPECT_EQ(to_std(call_bound("XMLParser", p, "get_named_attribute_value", { "x" })), "1");
	EXPECT_EQ(to_std(call_bound("XMLParser", p, "get_named_attribute_value_safe", { "y" })), "");
	EXPECT_FALSE((bool)call_bound("XMLParser", p, "is_empty"));
	EXPECT_EQ((int)call_bound("XMLParser", p, "seek", { 9 }), OK);
	EXPECT_EQ(to_std(call_bound("XMLParser", p, "get_node_data")), "t");
	EXPECT_EQ((int64_t)call_bound("XMLParser", p, "get_node_offset"), 9);
	EXPECT_EQ((int64_t)call_bound("XMLParser", p, "get_current_line"), 0);
	call_bound("XMLParser", p, "skip_section");
	EXPECT_EQ(describe(*p), "</a>");

	UnixFileAccessScope files;
	ErrorCapture capture;
	EXPECT_EQ((int)call_bound("XMLParser", p, "open", { "/nonexistent/none.xml" }), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.errors.size(), 1u);
}

// Real files against Python's SAX parser. Both sides become one event per
// line of the form kind, name or text, then attribute names and values,
// fields separated by \x01: elements ("E"), closing tags ("/", also after an
// empty element), text that is not only whitespace ("T"), comments ("C"),
// CDATA ("X"), instructions by target ("?") and the document type by name
// ("D"). The XML declaration is not an event on the Python side.
const char *SAX_EVENTS_PY = R"PY(
import sys, xml.sax
from xml.sax.expatreader import ExpatParser
from xml.sax.handler import ContentHandler, property_lexical_handler

SEP = "\x01"

class Handler(ContentHandler):
	def __init__(self):
		super().__init__()
		self.events = []
		self.text = []
		self.in_dtd = False

	def flush(self):
		text = "".join(self.text)
		self.text = []
		if text.strip(" \t\r\n"):
			self.events.append("T" + SEP + text)

	def startElement(self, name, attrs):
		self.flush()
		fields = ["E", name]
		for key in attrs.getNames():
			fields += [key, attrs.getValue(key)]
		self.events.append(SEP.join(fields))

	def endElement(self, name):
		self.flush()
		self.events.append("/" + SEP + name)

	def characters(self, content):
		self.text.append(content)

	def processingInstruction(self, target, data):
		self.flush()
		self.events.append("?" + SEP + target)

	def comment(self, content):
		if not self.in_dtd:
			self.flush()
			self.events.append("C" + SEP + content)

	def startDTD(self, name, public_id, system_id):
		self.in_dtd = True
		self.events.append("D" + SEP + name)

	def endDTD(self):
		self.in_dtd = False

	def startCDATA(self):
		self.flush()

	def endCDATA(self):
		self.events.append("X" + SEP + "".join(self.text))
		self.text = []

	def startEntity(self, name):
		pass

	def endEntity(self, name):
		pass

# Defaults of attributes declared in the document type are not reported:
# the parser under test does not read declarations.
class Reader(ExpatParser):
	def reset(self):
		super().reset()
		self._parser.specified_attributes = True

# Arguments: pairs of an XML file and the file to write its events to.
for i in range(1, len(sys.argv), 2):
	handler = Handler()
	parser = Reader()
	parser.setContentHandler(handler)
	parser.setProperty(property_lexical_handler, handler)
	parser.parse(sys.argv[i])
	with open(sys.argv[i + 1], "w", encoding="utf-8", newline="") as out:
		out.write("\n".join(e.replace("\\", "\\\\").replace("\n", "\\n") for e in handler.events))
)PY";

std::string escape_event(const std::string &p_event) {
	std::string out;
	for (char c : p_event) {
		if (c == '\\') {
			out += "\\\\";
		} else if (c == '\n') {
			out += "\\n";
		} else {
			out += c;
		}
	}
	return out;
}

std::vector<std::string> split_lines(const std::string &p_text) {
	std::vector<std::string> lines;
	size_t from = 0;
	while (from <= p_text.size()) {
		size_t to = p_text.find('\n', from);
		if (to == std::string::npos) {
			to = p_text.size();
		}
		lines.push_back(p_text.substr(from, to - from));
		from = to + 1;
	}
	return lines;
}

std::vector<std::string> parser_events(XMLParser &p_parser) {
	const std::string sep = "\x01";
	std::vector<std::string> events;
	while (p_parser.read() == OK) {
		switch (p_parser.get_node_type()) {
			case XMLParser::NODE_ELEMENT: {
				const std::string name = to_std(p_parser.get_node_name());
				std::string event = "E" + sep + name;
				for (int i = 0; i < p_parser.get_attribute_count(); i++) {
					event += sep + to_std(p_parser.get_attribute_name(i)) + sep + to_std(p_parser.get_attribute_value(i));
				}
				events.push_back(event);
				if (p_parser.is_empty()) {
					events.push_back("/" + sep + name);
				}
			} break;
			case XMLParser::NODE_ELEMENT_END:
				events.push_back("/" + sep + to_std(p_parser.get_node_name()));
				break;
			case XMLParser::NODE_TEXT: {
				const std::string text = to_std(p_parser.get_node_data());
				if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
					events.push_back("T" + sep + text);
				}
			} break;
			case XMLParser::NODE_COMMENT: {
				const std::string text = to_std(p_parser.get_node_name());
				if (text.rfind("DOCTYPE", 0) == 0) {
					const size_t from = text.find_first_not_of(" \t\r\n", 7);
					const size_t to = text.find_first_of(" \t\r\n[", from);
					events.push_back("D" + sep + text.substr(from, to - from));
				} else {
					events.push_back("C" + sep + text);
				}
			} break;
			case XMLParser::NODE_CDATA:
				events.push_back("X" + sep + to_std(p_parser.get_node_name()));
				break;
			case XMLParser::NODE_UNKNOWN: {
				const std::string text = to_std(p_parser.get_node_name());
				const std::string target = text.substr(1, text.find_first_of(" \t\r\n?", 1) - 1);
				if (target != "xml") {
					events.push_back("?" + sep + target);
				}
			} break;
			case XMLParser::NODE_NONE:
				break;
		}
	}
	for (std::string &event : events) {
		event = escape_event(event);
	}
	return events;
}

int run(const std::vector<std::string> &p_args) {
	std::vector<char *> argv;
	for (const std::string &arg : p_args) {
		argv.push_back(const_cast<char *>(arg.c_str()));
	}
	argv.push_back(nullptr);
	pid_t pid = 0;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
		return -1;
	}
	int status = 0;
	if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
		return -1;
	}
	return WEXITSTATUS(status);
}

// The first difference, with a little context, instead of two huge lists.
void expect_same_events(const std::vector<std::string> &p_ours, const std::vector<std::string> &p_peer) {
	const size_t n = std::min(p_ours.size(), p_peer.size());
	for (size_t i = 0; i < n; i++) {
		if (p_ours[i] != p_peer[i]) {
			ADD_FAILURE() << "event " << i << " differs:\n  ours: " << p_ours[i] << "\n  peer: " << p_peer[i]
						  << "\n  after: " << (i > 0 ? p_ours[i - 1] : std::string("(start)"));
			return;
		}
	}
	EXPECT_EQ(p_ours.size(), p_peer.size());
}

TEST(XMLParser, NodeStreamsOfRealFilesMatchPythonSax) {
	const char *files[] = {
		"/usr/share/mime/packages/freedesktop.org.xml",
		"/usr/share/xml/iso-codes/iso_3166-1.xml",
		"/usr/share/xml/iso-codes/iso_639-3.xml",
		"/usr/share/xml/iso-codes/iso_4217.xml",
		"/usr/share/xml/iso-codes/iso_15924.xml",
		"/usr/share/mime/x-content/win32-software.xml",
	};
	std::vector<std::string> present;
	for (const char *file : files) {
		if (access(file, R_OK) == 0) {
			present.push_back(file);
		}
	}
	if (present.empty()) {
		GTEST_SKIP() << "no XML files on this machine";
	}

	// One run of Python for all files: it is slow to start.
	TempDir dir;
	const std::string script = dir.file("sax_events.py");
	write_file(script, std::string(SAX_EVENTS_PY));
	std::vector<std::string> args = { "python3", script };
	for (size_t i = 0; i < present.size(); i++) {
		args.push_back(present[i]);
		args.push_back(dir.file("events" + std::to_string(i) + ".txt"));
	}
	const int rc = run(args);
	if (rc == -1) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	ASSERT_EQ(rc, 0);

	UnixFileAccessScope file_access;
	for (size_t i = 0; i < present.size(); i++) {
		const std::string &file = present[i];
		SCOPED_TRACE(file);
		const std::vector<std::string> peer = split_lines(read_file(dir.file("events" + std::to_string(i) + ".txt")));
		ASSERT_GT(peer.size(), 10u);

		Ref<XMLParser> parser;
		parser.instantiate();
		ASSERT_EQ(parser->open(String::utf8(file.c_str())), OK);
		expect_same_events(parser_events(*parser.ptr()), peer);

		// In place from the caller's bytes, with nothing after them.
		const std::string content = read_file(file);
		GuardedBytes guarded(content);
		ASSERT_EQ(parser->_open_buffer(guarded.data(), content.size()), OK);
		expect_same_events(parser_events(*parser.ptr()), peer);
	}
}

} // namespace
