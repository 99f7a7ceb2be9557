#include "modules/ovscript/ovscript_cache.h"

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_parser.h"

/* OVScriptParserRef */

Error OVScriptParserRef::raise_status(Status p_new_status) {
	return ERR_BUG;
}

OVScriptParser *OVScriptParserRef::get_parser() {
	if (!parser) {
		parser = memnew(OVScriptParser);
	}
	return parser;
}

OVScriptAnalyzer *OVScriptParserRef::get_analyzer() {
	if (!analyzer) {
		analyzer = memnew(OVScriptAnalyzer(get_parser()));
	}
	return analyzer;
}

void OVScriptParserRef::clear() {
	if (clearing) {
		return;
	}
	clearing = true;
	OVScriptParser *lparser = parser;
	OVScriptAnalyzer *lanalyzer = analyzer;
	parser = nullptr;
	analyzer = nullptr;
	status = EMPTY;
	last_error = OK;
	source_hash = 0;
	clearing = false;
	if (lanalyzer) {
		memdelete(lanalyzer);
	}
	if (lparser) {
		memdelete(lparser);
	}
}

OVScriptParserRef::~OVScriptParserRef() {
	clear();
}

/* OVScriptCache */

OVScriptCache *OVScriptCache::singleton = nullptr;

Ref<OVScriptParserRef> OVScriptCache::get_parser(const String &p_path, OVScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	r_error = ERR_UNAVAILABLE;
	return Ref<OVScriptParserRef>();
}

bool OVScriptCache::has_parser(const String &p_path) {
	return false;
}

void OVScriptCache::remove_parser(const String &p_path) {
}

void OVScriptCache::rename_script(const String &p_from, const String &p_to) {
}

Ref<OVScript> OVScriptCache::get_outline_script(const String &p_path, Error &r_error, const String &p_owner) {
	r_error = ERR_UNAVAILABLE;
	return Ref<OVScript>();
}

Ref<OVScript> OVScriptCache::get_compiled_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	r_error = ERR_UNAVAILABLE;
	return Ref<OVScript>();
}

Ref<OVScript> OVScriptCache::find_cached_script(const String &p_path) {
	return Ref<OVScript>();
}

Error OVScriptCache::complete_dependencies(const String &p_owner) {
	return OK;
}

void OVScriptCache::add_static_script(const Ref<OVScript> &p_script) {
}

String OVScriptCache::get_source_code(const String &p_path) {
	return String();
}

Vector<uint8_t> OVScriptCache::get_binary_tokens(const String &p_path) {
	return Vector<uint8_t>();
}

void OVScriptCache::clear() {
}

OVScriptCache::OVScriptCache() {
	singleton = this;
}

OVScriptCache::~OVScriptCache() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
