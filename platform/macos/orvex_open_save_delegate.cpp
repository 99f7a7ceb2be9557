#include "platform/macos/orvex_open_save_delegate.h"

#include "core/variant/variant.h"
#include "platform/host/process_info.h"

namespace {

// The system's small font size, in points.
constexpr double open_save_small_font_size = 11.0;

std::shared_ptr<host::Label> open_save_make_label(const String &p_text) {
	std::shared_ptr<host::Label> label = std::make_shared<host::Label>();
	label->text = p_text.utf8().get_data();
	label->text_color = "secondaryLabelColor";
	// Older systems keep the label's own font.
	const host::OperatingSystemVersion version = host::ProcessInfo::get_os_version();
	if (version.major > 11 || (version.major == 11 && version.minor >= 10)) {
		label->font_size = open_save_small_font_size;
	}
	return label;
}

} // namespace

void OrvexOpenSaveDelegate::set_root_path(const String &p_root) {
	root = p_root;
}

bool OrvexOpenSaveDelegate::_build_filter(const String &p_filter, TypeList &r_types, Vector<String> &r_extensions) {
	const Vector<String> fields = p_filter.split(";", true);
	if (fields.is_empty()) {
		return false;
	}
	const String patterns = fields[0].strip_edges();
	const String mime_types = fields.size() >= 3 ? fields[2] : String();

	for (const String &entry : patterns.split(",", false)) {
		const String pattern = entry.strip_edges();
		if (pattern.is_empty()) {
			continue;
		}
		host::ContentTypeRef type;
		String extension;
		if (pattern == "*.*") {
			type = host::ContentType::data();
			extension = "*";
		} else {
			extension = pattern.replace("*.", "").strip_edges();
			type = host::ContentType::from_filename_extension(extension.utf8().get_data());
		}
		if (!type) {
			continue;
		}
		r_types.push_back(type);
		r_extensions.push_back(extension);
	}
	for (const String &entry : mime_types.split(",", false)) {
		const String mime_type = entry.strip_edges();
		if (mime_type.is_empty()) {
			continue;
		}
		if (host::ContentTypeRef type = host::ContentType::from_mime_type(mime_type.utf8().get_data())) {
			r_types.push_back(type);
		}
	}
	return !r_types.empty();
}

void OrvexOpenSaveDelegate::_apply_types(const TypeList &p_types) {
	if (p_types.size() == 1 && p_types[0]->is_data()) {
		dialog->allowed_content_types = { host::ContentType::data() };
		dialog->allows_other_file_types = true;
	} else {
		dialog->allows_other_file_types = false;
		dialog->allowed_content_types = p_types;
	}
}

void OrvexOpenSaveDelegate::_allow_any_type() {
	dialog->allowed_content_types = { host::ContentType::data() };
	dialog->allows_other_file_types = true;
}

void OrvexOpenSaveDelegate::make_accessory_view(const std::shared_ptr<host::SavePanel> &p_panel, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options) {
	dialog = p_panel;
	const std::weak_ptr<OrvexOpenSaveDelegate> self = weak_from_this();

	std::shared_ptr<host::AccessoryView> container = std::make_shared<host::AccessoryView>();
	container->translates_autoresizing_mask = false;
	std::shared_ptr<host::GridView> grid = std::make_shared<host::GridView>();
	grid->column_count = 2;
	grid->translates_autoresizing_mask = false;
	grid->column_spacing = 10;
	grid->row_spacing = 10;
	grid->row_alignment = host::GridView::ROW_ALIGNMENT_LAST_BASELINE;

	int rows = 0;
	for (int64_t i = 0; i < p_options.size(); i++) {
		const Variant element = p_options[i];
		const Dictionary item = element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary();
		if (!item.has("name") || !item.has("values") || !item.has("default")) {
			continue;
		}
		const String name = item["name"];
		const PackedStringArray values = item["values"];
		const int default_value = item["default"];

		std::shared_ptr<host::Label> label = open_save_make_label(name);
		std::shared_ptr<host::Control> control;
		if (!values.is_empty()) {
			std::shared_ptr<host::PopUpButton> popup = std::make_shared<host::PopUpButton>();
			for (const String &value : values) {
				popup->add_item(value.utf8().get_data());
			}
			const int id = set_default_int(name, default_value);
			popup->select_item(default_value);
			popup->tag = id;
			popup->action = [self](host::Control *p_sender) {
				if (std::shared_ptr<OrvexOpenSaveDelegate> delegate = self.lock()) {
					delegate->popup_option_action(p_sender);
				}
			};
			control = popup;
		} else {
			std::shared_ptr<host::CheckBox> check = std::make_shared<host::CheckBox>();
			check->action = [self](host::Control *p_sender) {
				if (std::shared_ptr<OrvexOpenSaveDelegate> delegate = self.lock()) {
					delegate->popup_check_action(p_sender);
				}
			};
			const int id = set_default_bool(name, default_value != 0);
			check->state = default_value != 0 ? host::CheckBox::STATE_ON : host::CheckBox::STATE_OFF;
			check->tag = id;
			control = check;
		}
		grid->add_row({ label, control });
		rows++;
	}

	std::vector<TypeList> type_lists;
	Vector<Vector<String>> extension_lists;
	std::shared_ptr<host::Label> format_label = open_save_make_label(runtime_translate("Format", ""));
	bool filter_row = false;

	if (p_filters.size() == 1) {
		TypeList types;
		Vector<String> extensions;
		if (_build_filter(p_filters[0], types, extensions)) {
			type_lists.push_back(types);
			extension_lists.push_back(extensions);
		}
	} else if (p_filters.size() >= 2) {
		std::shared_ptr<host::PopUpButton> popup = std::make_shared<host::PopUpButton>();
		for (const String &filter : p_filters) {
			TypeList types;
			Vector<String> extensions;
			if (!_build_filter(filter, types, extensions)) {
				continue;
			}
			type_lists.push_back(types);
			extension_lists.push_back(extensions);
			const Vector<String> fields = filter.split(";", true);
			const String title = fields.size() >= 2 ? fields[1].strip_edges() : filter;
			popup->add_item(title.utf8().get_data());
		}
		if (popup->items.size() >= 2) {
			popup->action = [self](host::Control *p_sender) {
				if (std::shared_ptr<OrvexOpenSaveDelegate> delegate = self.lock()) {
					delegate->popup_file_action(p_sender);
				}
			};
			grid->add_row({ format_label, popup });
			filter_row = true;
		}
	}

	set_file_types(type_lists, extension_lists);

	container->subviews.push_back(grid);
	container->active_constraints = {
		{ "grid.top", "container.top", 10 },
		{ "container.bottom", "grid.bottom", 10 },
		{ "container.centerX", "grid.centerX", 10 },
	};
	if (rows > 0 || filter_row) {
		dialog->accessory_view = container;
	}

	if (!allowed_types->empty()) {
		_apply_types(allowed_types->front());
	} else {
		_allow_any_type();
	}
}

int OrvexOpenSaveDelegate::set_default_int(const String &p_name, int p_value) {
	const int id = ctr_id++;
	options[p_name] = p_value;
	ctr_ids[id] = p_name;
	return id;
}

int OrvexOpenSaveDelegate::set_default_bool(const String &p_name, bool p_value) {
	const int id = ctr_id++;
	options[p_name] = p_value;
	ctr_ids[id] = p_name;
	return id;
}

void OrvexOpenSaveDelegate::set_file_types(const std::vector<TypeList> &p_types, const Vector<Vector<String>> &p_preferred) {
	allowed_types = p_types;
	preferred_types = p_preferred;
}

void OrvexOpenSaveDelegate::popup_option_action(host::Control *p_sender) {
	host::PopUpButton *popup = dynamic_cast<host::PopUpButton *>(p_sender);
	if (!popup || !ctr_ids.has(popup->tag)) {
		return;
	}
	options[ctr_ids[popup->tag]] = popup->index_of_selected_item();
}

void OrvexOpenSaveDelegate::popup_check_action(host::Control *p_sender) {
	host::CheckBox *check = dynamic_cast<host::CheckBox *>(p_sender);
	if (!check || !ctr_ids.has(check->tag)) {
		return;
	}
	options[ctr_ids[check->tag]] = check->state == host::CheckBox::STATE_ON;
}

void OrvexOpenSaveDelegate::popup_file_action(host::Control *p_sender) {
	host::PopUpButton *popup = dynamic_cast<host::PopUpButton *>(p_sender);
	if (!popup || !dialog) {
		return;
	}
	const int index = popup->index_of_selected_item();
	if (allowed_types && index >= 0 && index < (int)allowed_types->size()) {
		_apply_types((*allowed_types)[index]);
		cur_index = index;
	} else {
		_allow_any_type();
		cur_index = -1;
	}
}

String OrvexOpenSaveDelegate::validate_filename(const String &p_path) const {
	if (!allowed_types || allowed_types->empty() || cur_index < 0 || cur_index >= (int)allowed_types->size() || cur_index >= preferred_types.size()) {
		return p_path;
	}
	const TypeList &types = (*allowed_types)[cur_index];
	if (types.empty()) {
		return p_path;
	}
	const String preferred = String::utf8(types.front()->preferred_filename_extension().c_str());
	const Vector<String> &extensions = preferred_types[cur_index];
	if (extensions.is_empty()) {
		return p_path;
	}
	for (const String &extension : extensions) {
		if (extension == preferred) {
			return p_path;
		}
	}
	// The extension is what follows the last full stop of the last component.
	const int slash = p_path.rfind("/");
	const int dot = p_path.rfind(".");
	if (dot <= slash) {
		return p_path;
	}
	if (p_path.substr(dot + 1).to_lower() == preferred && extensions[0] != "*") {
		return p_path.substr(0, dot) + "." + extensions[0];
	}
	return p_path;
}

bool OrvexOpenSaveDelegate::panel_validate_url(host::SavePanel *p_panel, const std::string &p_url) {
	if (root.is_empty()) {
		return true;
	}
	const std::string resolved = host::file_url::resolving_symlinks(host::file_url::standardized(p_url));
	const String path = String::utf8(resolved.c_str()).simplify_path();
	String base = root.simplify_path();
	while (base.length() > 1 && base.ends_with("/")) {
		base = base.substr(0, base.length() - 1);
	}
	// Whole components only: the root itself or a path below it, never a
	// sibling whose name merely starts with the root's last component.
	if (base == "/") {
		return path.begins_with("/");
	}
	return path == base || path.begins_with(base + "/");
}
