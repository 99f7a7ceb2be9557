#pragma once

// Stand-in for application bundles. The main bundle of an unbundled program
// is its executable's folder, with no identifier and no information keys;
// other bundles exist only when the test side registers them.

#include <map>
#include <string>

namespace host {

struct Bundle {
	std::string bundle_path;
	std::string resource_path;
	std::string executable_path; // "" when the bundle has none.
	std::string identifier;
	std::map<std::string, std::string> info;

	// The value of an information key, or null.
	const std::string *get_info(const std::string &p_key) const;

	// The main bundle.
	static Bundle get_main();
	// The bundle at the folder (trailing "/" ignored), or false.
	static bool at_path(const std::string &p_path, Bundle &r_bundle);

	// Test side.
	static void _set_main(const Bundle &p_bundle);
	static void _register(const std::string &p_path, const Bundle &p_bundle);
	static void _reset();
};

} // namespace host
