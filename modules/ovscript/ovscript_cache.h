#pragma once

// The process-wide cache through which scripts find each other while they
// are read, parsed, analyzed and compiled, and its parser references: the
// parse tree of one script file together with how far its analysis has gone.

#include "core/object/ref_counted.h"

class OVScriptParser;
class OVScriptAnalyzer;

class OVScriptParserRef : public RefCounted {
	OVCLASS(OVScriptParserRef, RefCounted);

public:
	enum Status {
		EMPTY,
		PARSED,
		INHERITANCE_RESOLVED,
		INTERFACE_RESOLVED,
		FULLY_RESOLVED,
	};

private:
	OVScriptParser *parser = nullptr; // Owned; null until first use.
	OVScriptAnalyzer *analyzer = nullptr; // Owned; null until the first analyzer step.
	Status status = EMPTY;
	Error last_error = OK;
	String path;
	uint32_t source_hash = 0;
	bool clearing = false;
	bool abandoned = false;

public:
	Status get_status() const { return status; }
	String get_path() const { return path; }
};
