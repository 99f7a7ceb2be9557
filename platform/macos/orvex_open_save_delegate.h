#pragma once

// The delegate of every native file dialog's panel. It turns the engine's
// filter strings ("*.png, *.webp;Images;image/png") into the panel's allowed
// content types and a "Format" pop-up to choose among them, builds the
// accessory view with one row per dialog option (a pop-up for an option
// with values, a check box for one without), keeps the current filter index
// and the option values for the completion handler, corrects file
// extensions the system changed, and refuses URLs outside a root folder.
//
// Make it with `std::make_shared`: the accessory controls reach it weakly.

#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "platform/host/dialogs.h"

#include <memory>
#include <optional>
#include <vector>

class OrvexOpenSaveDelegate : public host::OpenSavePanelDelegate, public std::enable_shared_from_this<OrvexOpenSaveDelegate> {
public:
	typedef std::vector<host::ContentTypeRef> TypeList;

private:
	std::shared_ptr<host::SavePanel> dialog;
	// One type list per filter in use, in filter order; none until set.
	std::optional<std::vector<TypeList>> allowed_types;
	// One extension list per filter in use, index-aligned with `allowed_types`.
	Vector<Vector<String>> preferred_types;
	HashMap<int, String> ctr_ids;
	Dictionary options;
	int cur_index = 0;
	int ctr_id = 1;
	String root;

	// Builds one filter; false when it yields no type and is dropped.
	static bool _build_filter(const String &p_filter, TypeList &r_types, Vector<String> &r_extensions);
	void _apply_types(const TypeList &p_types);
	void _allow_any_type();

public:
	void set_root_path(const String &p_root);
	void make_accessory_view(const std::shared_ptr<host::SavePanel> &p_panel, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options);
	int set_default_int(const String &p_name, int p_value);
	int set_default_bool(const String &p_name, bool p_value);
	void set_file_types(const std::vector<TypeList> &p_types, const Vector<Vector<String>> &p_preferred);

	void popup_option_action(host::Control *p_sender);
	void popup_check_action(host::Control *p_sender);
	void popup_file_action(host::Control *p_sender);

	int get_index() const { return cur_index; }
	Dictionary get_selection() const { return options; }
	// The path to report for one chosen path.
	String validate_filename(const String &p_path) const;

	bool panel_validate_url(host::SavePanel *p_panel, const std::string &p_url) override;

	// Read-only views of the type and extension lists.
	const std::optional<std::vector<TypeList>> &get_allowed_types() const { return allowed_types; }
	const Vector<Vector<String>> &get_preferred_types() const { return preferred_types; }
};
