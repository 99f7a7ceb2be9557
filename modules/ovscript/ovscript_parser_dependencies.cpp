// The parser references of the scripts that one script depends on.

#include "modules/ovscript/ovscript_parser.h"

#include "modules/ovscript/ovscript_cache.h"

Ref<OVScriptParserRef> OVScriptParser::get_dependency_parser(const String &p_path) {
	if (const Ref<OVScriptParserRef> *known = dependency_parsers.getptr(p_path)) {
		return *known;
	}
	Error error = OK;
	Ref<OVScriptParserRef> ref = OVScriptCache::get_parser(p_path, OVScriptParserRef::EMPTY, error, script_path);
	if (ref.is_valid()) {
		dependency_parsers[p_path] = ref;
	}
	return ref;
}
