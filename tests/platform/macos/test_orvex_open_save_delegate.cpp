#include "platform/host/content_types.h"
#include "platform/host/dialogs.h"
#include "platform/host/process_info.h"
#include "platform/macos/orvex_open_save_delegate.h"
#include "tests/platform/platform_test_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A delegate serving a fresh save panel.
class OpenSaveDelegateTest : public PlatformTest {
protected:
	std::shared_ptr<OrvexOpenSaveDelegate> delegate = std::make_shared<OrvexOpenSaveDelegate>();
	std::shared_ptr<host::SavePanel> panel = host::SavePanel::save_panel();

	void build(const std::vector<std::string> &p_filters, const TypedArray<Dictionary> &p_options = TypedArray<Dictionary>()) {
		Vector<String> filters;
		for (const std::string &filter : p_filters) {
			filters.push_back(String::utf8(filter.c_str()));
		}
		delegate->make_accessory_view(panel, filters, p_options);
	}

	// The rows of the accessory grid; empty without an accessory view.
	std::vector<std::vector<std::shared_ptr<host::Control>>> rows() const {
		if (!panel->accessory_view) {
			return {};
		}
		return panel->accessory_view->subviews.at(0)->rows;
	}

	std::shared_ptr<host::PopUpButton> format_popup() const {
		for (const auto &row : rows()) {
			auto label = std::dynamic_pointer_cast<host::Label>(row.at(0));
			if (label && label->text == "Format") {
				return std::dynamic_pointer_cast<host::PopUpButton>(row.at(1));
			}
		}
		return nullptr;
	}
};

std::vector<std::string> osd_identifiers(const std::vector<host::ContentTypeRef> &p_types) {
	std::vector<std::string> ids;
	for (const host::ContentTypeRef &type : p_types) {
		ids.push_back(type->identifier);
	}
	return ids;
}

std::vector<std::vector<std::string>> osd_type_lists(const OrvexOpenSaveDelegate &p_delegate) {
	std::vector<std::vector<std::string>> lists;
	if (p_delegate.get_allowed_types()) {
		for (const OrvexOpenSaveDelegate::TypeList &list : *p_delegate.get_allowed_types()) {
			lists.push_back(osd_identifiers(list));
		}
	}
	return lists;
}

std::vector<std::vector<std::string>> osd_extension_lists(const OrvexOpenSaveDelegate &p_delegate) {
	std::vector<std::vector<std::string>> lists;
	for (const Vector<String> &list : p_delegate.get_preferred_types()) {
		std::vector<std::string> extensions;
		for (const String &extension : list) {
			extensions.push_back(extension.utf8().get_data());
		}
		lists.push_back(extensions);
	}
	return lists;
}

Array osd_strings(std::initializer_list<const char *> p_items) {
	Array array;
	for (const char *item : p_items) {
		array.push_back(item);
	}
	return array;
}

Dictionary osd_option(const Variant &p_name, const Variant &p_values, const Variant &p_default) {
	Dictionary option;
	option["name"] = p_name;
	option["values"] = p_values;
	option["default"] = p_default;
	return option;
}

} // namespace

TEST_F(OpenSaveDelegateTest, FiltersBecomeTypeListsAPopUpAndThePanelsFirstTypes) {
	struct Case {
		const char *label;
		std::vector<std::string> filters;
		std::vector<std::vector<std::string>> types;
		std::vector<std::vector<std::string>> extensions;
		std::vector<std::string> popup_items; // empty: no "Format" row
		bool accessory;
		std::vector<std::string> panel_types;
		bool allows_other;
	};
	const Case cases[] = {
		{ "two described filters", { " *.png, *.jpg ; Images ", "*.txt;Text" }, { { "public.png", "public.jpeg" }, { "public.plain-text" } }, { { "png", "jpg" }, { "txt" } }, { "Images", "Text" }, true, { "public.png", "public.jpeg" }, false },
		{ "everything", { "*.*" }, { { "public.data" } }, { { "*" } }, {}, false, { "public.data" }, true },
		{ "extension then MIME type", { "*.jpg;JPEG;image/jpeg" }, { { "public.jpeg", "public.jpeg" } }, { { "jpg" } }, {}, false, { "public.jpeg", "public.jpeg" }, false },
		{ "undescribed titles keep blanks", { " *.png ", "*.gif; GIF " }, { { "public.png" }, { "com.compuserve.gif" } }, { { "png" }, { "gif" } }, { " *.png ", "GIF" }, true, { "public.png" }, false },
		{ "only one filter yields a type", { "*.;Nothing;application/x-orvex-unknown", "*.gif;GIF" }, { { "com.compuserve.gif" } }, { { "gif" } }, {}, false, { "com.compuserve.gif" }, false },
		{ "no filters", {}, {}, {}, {}, false, { "public.data" }, true },
		{ "unknown extension is a dynamic type", { "*.OrvexScene" }, { { "dyn.ext-orvexscene" } }, { { "OrvexScene" } }, {}, false, { "dyn.ext-orvexscene" }, false },
		{ "MIME types alone add no extension", { ";Pictures;image/png, image/gif ,", "*.txt" }, { { "public.png", "com.compuserve.gif" }, { "public.plain-text" } }, { {}, { "txt" } }, { "Pictures", "*.txt" }, true, { "public.png", "com.compuserve.gif" }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		delegate = std::make_shared<OrvexOpenSaveDelegate>();
		panel = host::SavePanel::save_panel();
		build(c.filters);
		EXPECT_EQ(osd_type_lists(*delegate), c.types);
		EXPECT_EQ(osd_extension_lists(*delegate), c.extensions);
		std::shared_ptr<host::PopUpButton> popup = format_popup();
		EXPECT_EQ(popup ? popup->items : std::vector<std::string>(), c.popup_items);
		EXPECT_EQ(panel->accessory_view != nullptr, c.accessory);
		EXPECT_EQ(osd_identifiers(panel->allowed_content_types), c.panel_types);
		EXPECT_EQ(panel->allows_other_file_types, c.allows_other);
		EXPECT_EQ(delegate->get_index(), 0);
	}
}

TEST_F(OpenSaveDelegateTest, OptionsBecomeRowsAndTheSelectionFollowsTheControls) {
	const host::OperatingSystemVersion recent{ 14, 2, 0 };
	host::ProcessInfo::_set_os_version(&recent);
	TypedArray<Dictionary> options;
	options.push_back(osd_option("Quality", osd_strings({ "Low", "High" }), 1));
	options.push_back(osd_option("Strip", Array(), 1));
	Dictionary no_default;
	no_default["name"] = "Ignored";
	no_default["values"] = Array();
	options.push_back(no_default);
	options.push_back(osd_option("Level", osd_strings({ "A", "B" }), 7));
	build({ "*.png;PNG", "*.jpg;JPEG" }, options);

	const auto grid_rows = rows();
	ASSERT_EQ(grid_rows.size(), 4u); // three options, then the filter row
	const auto quality_label = std::dynamic_pointer_cast<host::Label>(grid_rows[0][0]);
	ASSERT_TRUE(quality_label);
	EXPECT_EQ(quality_label->text, "Quality");
	EXPECT_EQ(quality_label->text_color, "secondaryLabelColor");
	EXPECT_EQ(quality_label->font_size, 11.0);
	const auto quality = std::dynamic_pointer_cast<host::PopUpButton>(grid_rows[0][1]);
	const auto strip = std::dynamic_pointer_cast<host::CheckBox>(grid_rows[1][1]);
	const auto level = std::dynamic_pointer_cast<host::PopUpButton>(grid_rows[2][1]);
	ASSERT_TRUE(quality && strip && level);
	EXPECT_EQ(quality->items, (std::vector<std::string>{ "Low", "High" }));
	EXPECT_EQ(quality->index_of_selected_item(), 1);
	EXPECT_EQ(strip->state, host::CheckBox::STATE_ON);
	EXPECT_EQ(strip->title, "");
	EXPECT_EQ((std::vector<int>{ quality->tag, strip->tag, level->tag }), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(format_popup(), std::dynamic_pointer_cast<host::PopUpButton>(grid_rows[3][1]));

	// Defaults as passed, also one that names no item; no entry without a default.
	Dictionary expected;
	expected["Quality"] = 1;
	expected["Strip"] = true;
	expected["Level"] = 7;
	EXPECT_EQ(delegate->get_selection(), expected);
	EXPECT_EQ(delegate->get_selection()["Strip"].get_type(), Variant::BOOL);
	EXPECT_EQ(delegate->get_selection()["Quality"].get_type(), Variant::INT);

	quality->_choose(0);
	strip->_toggle();
	// A control whose tag is unknown changes nothing.
	level->tag = 99;
	level->_choose(0);
	expected["Quality"] = 0;
	expected["Strip"] = false;
	EXPECT_EQ(delegate->get_selection(), expected);

	// Older systems keep the label's own font.
	const host::OperatingSystemVersion older{ 11, 9, 0 };
	host::ProcessInfo::_set_os_version(&older);
	delegate = std::make_shared<OrvexOpenSaveDelegate>();
	panel = host::SavePanel::save_panel();
	build({}, options);
	EXPECT_EQ(std::dynamic_pointer_cast<host::Label>(rows().at(0).at(0))->font_size, 0.0);
	host::ProcessInfo::_set_os_version(nullptr);
}

TEST_F(OpenSaveDelegateTest, AccessoryViewLayout) {
	build({ "*.png", "*.gif" });
	ASSERT_TRUE(panel->accessory_view);
	const host::AccessoryView &view = *panel->accessory_view;
	EXPECT_FALSE(view.translates_autoresizing_mask);
	const host::GridView &grid = *view.subviews.at(0);
	EXPECT_EQ(grid.column_count, 2);
	EXPECT_EQ(grid.column_spacing, 10.0);
	EXPECT_EQ(grid.row_spacing, 10.0);
	EXPECT_EQ(grid.row_alignment, host::GridView::ROW_ALIGNMENT_LAST_BASELINE);
	EXPECT_FALSE(grid.translates_autoresizing_mask);
	ASSERT_EQ(view.active_constraints.size(), 3u);
	EXPECT_EQ(view.active_constraints[0].first, "grid.top");
	EXPECT_EQ(view.active_constraints[1].first, "container.bottom");
	EXPECT_EQ(view.active_constraints[2].first, "container.centerX");
	for (const host::LayoutConstraint &constraint : view.active_constraints) {
		EXPECT_EQ(constraint.constant, 10.0);
	}
}

TEST_F(OpenSaveDelegateTest, ChoosingAFilterSwitchesThePanelsTypes) {
	build({ "*.png;PNG", "*.*;All files", "*.txt;Text" });
	std::shared_ptr<host::PopUpButton> popup = format_popup();
	ASSERT_TRUE(popup);

	popup->_choose(2);
	EXPECT_EQ(delegate->get_index(), 2);
	EXPECT_EQ(osd_identifiers(panel->allowed_content_types), (std::vector<std::string>{ "public.plain-text" }));
	EXPECT_FALSE(panel->allows_other_file_types);

	popup->_choose(1);
	EXPECT_EQ(delegate->get_index(), 1);
	EXPECT_EQ(osd_identifiers(panel->allowed_content_types), (std::vector<std::string>{ "public.data" }));
	EXPECT_TRUE(panel->allows_other_file_types);

	// No valid choice opens the panel to every type.
	popup->_choose(0);
	popup->_choose(-1);
	EXPECT_EQ(delegate->get_index(), -1);
	EXPECT_EQ(osd_identifiers(panel->allowed_content_types), (std::vector<std::string>{ "public.data" }));
	EXPECT_TRUE(panel->allows_other_file_types);
	EXPECT_EQ(delegate->validate_filename("/p/a.JPEG"), "/p/a.JPEG");
}

TEST_F(OpenSaveDelegateTest, ValidateFilenameRestoresTheFiltersExtension) {
	struct Case {
		std::vector<std::string> filters;
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ { "*.jpg" }, "/p/photo.JPEG", "/p/photo.jpg" },
		{ { "*.jpg" }, "/p/photo.jpeg", "/p/photo.jpg" },
		{ { "*.jpeg, *.jpg" }, "/p/photo.JPEG", "/p/photo.JPEG" },
		{ { "*.jpg" }, "/p/photo.png", "/p/photo.png" },
		{ { "*.jpg" }, "/p.jpeg/photo", "/p.jpeg/photo" },
		{ { "*.*" }, "/p/photo.jpeg", "/p/photo.jpeg" },
		{ { ";JPEG;image/jpeg" }, "/p/photo.jpeg", "/p/photo.jpeg" },
		{ {}, "/p/photo.jpeg", "/p/photo.jpeg" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		delegate = std::make_shared<OrvexOpenSaveDelegate>();
		panel = host::SavePanel::save_panel();
		build(c.filters);
		EXPECT_EQ(delegate->validate_filename(String::utf8(c.path)), String::utf8(c.expected));
	}
	// With no type lists at all, paths come back unchanged.
	EXPECT_EQ(std::make_shared<OrvexOpenSaveDelegate>()->validate_filename("/p/photo.jpeg"), "/p/photo.jpeg");
}

TEST_F(OpenSaveDelegateTest, RootConfinementComparesWholeComponents) {
	struct Case {
		const char *root;
		const char *url;
		bool accepted;
	};
	const Case cases[] = {
		{ "", "/anywhere/at/all", true },
		{ "/a/proj", "/a/proj", true },
		{ "/a/proj", "/a/proj/scenes/main.scn", true },
		{ "/a/proj/", "/a/proj/main.scn", true },
		{ "/a/proj", "/a/project-secret/keys.txt", false },
		{ "/a/proj", "/a/proj-other", false },
		{ "/a/proj", "/a/proj/../secret.txt", false },
		{ "/a/proj", "/a", false },
		{ "/a/./proj", "/a/proj/x", true },
		{ "/", "/etc/hosts", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.root) + " | " + c.url);
		delegate = std::make_shared<OrvexOpenSaveDelegate>();
		if (c.root[0]) {
			delegate->set_root_path(c.root);
		}
		EXPECT_EQ(delegate->panel_validate_url(panel.get(), c.url), c.accepted);
	}
}

TEST_F(OpenSaveDelegateTest, RootConfinementFollowsSymbolicLinks) {
	namespace fs = std::filesystem;
	const fs::path base = fs::temp_directory_path() / ("orvex_osd_" + std::to_string(::getpid()));
	fs::remove_all(base);
	fs::create_directories(base / "proj");
	fs::create_directories(base / "outside");
	fs::create_directory_symlink(base / "outside", base / "proj" / "escape");
	fs::create_directory_symlink(base / "proj", base / "outside" / "way_in");

	delegate->set_root_path(String::utf8((base / "proj").c_str()));
	EXPECT_FALSE(delegate->panel_validate_url(panel.get(), (base / "proj" / "escape" / "a.txt").string()));
	EXPECT_TRUE(delegate->panel_validate_url(panel.get(), (base / "outside" / "way_in" / "a.txt").string()));
	fs::remove_all(base);
}
