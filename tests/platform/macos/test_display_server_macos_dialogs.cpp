#include "core/object/message_queue.h"
#include "platform/host/alert.h"
#include "platform/host/dialogs.h"
#include "platform/host/system_info.h"
#include "platform/host/window.h"
#include "platform/macos/orvex_window.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "test_utils.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using WindowID = DisplayServer::WindowID;

PackedStringArray dialogs_paths(std::initializer_list<const char *> p_paths) {
	PackedStringArray paths;
	for (const char *path : p_paths) {
		paths.push_back(String::utf8(path));
	}
	return paths;
}

Array dialogs_args(std::initializer_list<Variant> p_values) {
	Array args;
	for (const Variant &value : p_values) {
		args.push_back(value);
	}
	return args;
}

bool dialogs_reported(const ErrorCapture &p_capture, const std::string &p_prefix) {
	for (const std::string &text : p_capture.shown()) {
		if (text.rfind(p_prefix, 0) == 0) {
			return true;
		}
	}
	return false;
}

// A display server with its main window, a message queue for deferred
// calls, and a recording callback.
class DialogsTest : public DisplayServerMacOSTest {
protected:
	MessageQueue *queue = nullptr;
	std::shared_ptr<std::vector<Array>> calls;
	Callable callback;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		queue = memnew(MessageQueue);
		make_server();
		callback = make_callback(false);
	}

	void TearDown() override {
		callback = Callable();
		DisplayServerMacOSTest::TearDown();
		memdelete(queue);
	}

	Callable make_callback(bool p_fail) {
		// The callable shares its record, so that it outlives a replaced one.
		std::shared_ptr<std::vector<Array>> sink = std::make_shared<std::vector<Array>>();
		if (!p_fail) {
			calls = sink;
		}
		return MacTestCallable::make_with_array([sink](const Array &p_args) { sink->push_back(p_args); }, p_fail);
	}

	static void answer(int p_response, std::vector<std::string> p_urls = {}, std::function<void(host::SavePanel &)> p_before = nullptr) {
		host::SavePanel::Answer next;
		next.response = p_response;
		next.urls = std::move(p_urls);
		next.before = std::move(p_before);
		host::SavePanel::_queue_answer(next);
	}

	std::shared_ptr<host::SavePanel> last_panel() const {
		const auto shown = host::SavePanel::_get_shown();
		return shown.empty() ? nullptr : shown.back();
	}

	Error show_files(DisplayServer::FileDialogMode p_mode, const Vector<String> &p_filters = Vector<String>(), WindowID p_window = DisplayServer::INVALID_WINDOW_ID) {
		return ds->file_dialog_show("Title", "/home/user/docs", "", false, p_mode, p_filters, callback, p_window);
	}

	static TypedArray<Dictionary> two_options() {
		TypedArray<Dictionary> options;
		Dictionary quality;
		quality["name"] = "Quality";
		Array values;
		values.push_back("Low");
		values.push_back("High");
		quality["values"] = values;
		quality["default"] = 1;
		options.push_back(quality);
		Dictionary strip;
		strip["name"] = "Strip";
		strip["values"] = Array();
		strip["default"] = 0;
		options.push_back(strip);
		return options;
	}
};

} // namespace

TEST_F(DialogsTest, MessageDialogReportsThePressedButton) {
	struct Case {
		std::vector<const char *> buttons;
		int pressed;
		int reported;
	};
	const Case cases[] = {
		{ { "Yes", "No", "Cancel" }, 2, 2 },
		{ { "Yes", "No", "Cancel" }, 0, 0 },
		{ { "Só", "Ναι" }, 1, 1 },
		// The system's own button stands in for an empty list.
		{ {}, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pressed);
		host::Alert::_reset();
		calls->clear();
		host::Alert::_set_answer(c.pressed);
		Vector<String> buttons;
		for (const char *button : c.buttons) {
			buttons.push_back(String::utf8(button));
		}
		EXPECT_EQ(ds->dialog_show(String::utf8("Título ✓"), String::utf8("Beschreibung ü"), buttons, callback), OK);

		const std::vector<host::Alert> shown = host::Alert::_get_shown();
		ASSERT_EQ(shown.size(), 1u);
		EXPECT_EQ(shown[0].message_text, "Título ✓");
		EXPECT_EQ(shown[0].informative_text, "Beschreibung ü");
		EXPECT_EQ(shown[0].buttons, std::vector<std::string>(c.buttons.begin(), c.buttons.end()));
		EXPECT_EQ(shown[0].style, host::Alert::STYLE_INFORMATIONAL);
		ASSERT_EQ(calls->size(), 1u);
		EXPECT_EQ((*calls)[0], dialogs_args({ c.reported }));
		EXPECT_EQ((*calls)[0][0].get_type(), Variant::INT);
	}
}

TEST_F(DialogsTest, InputDialogReportsTheFieldsText) {
	struct Case {
		const char *initial;
		const char *typed; // null: the user types nothing
		const char *reported;
	};
	const Case cases[] = {
		{ "draft", nullptr, "draft" },
		{ "", nullptr, "" },
		{ "draft", "héllo wörld ✓", "héllo wörld ✓" },
		{ "draft", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.reported);
		host::Alert::_reset();
		calls->clear();
		const std::string typed = c.typed ? c.typed : "";
		host::Alert::_set_typed_text(c.typed ? &typed : nullptr);
		EXPECT_EQ(ds->dialog_input_text("Name", "Enter a name", String::utf8(c.initial), callback), OK);

		const std::vector<host::Alert> shown = host::Alert::_get_shown();
		ASSERT_EQ(shown.size(), 1u);
		EXPECT_EQ(shown[0].buttons, std::vector<std::string>{ "OK" });
		EXPECT_EQ(shown[0].message_text, "Name");
		EXPECT_EQ(shown[0].informative_text, "Enter a name");
		ASSERT_TRUE(shown[0].accessory_text_field);
		EXPECT_EQ(shown[0].accessory_text_field->frame.size, (host::Size{ 250, 30 }));
		ASSERT_EQ(calls->size(), 1u);
		EXPECT_EQ((*calls)[0], dialogs_args({ String::utf8(c.reported) }));
	}
}

TEST_F(DialogsTest, DialogsWithoutAValidOrWorkingCallbackStillSucceed) {
	Object *gone = memnew(Object);
	const Callable freed(gone, "free");
	memdelete(gone);
	const Callable failing = make_callback(true);

	ErrorCapture capture;
	EXPECT_EQ(ds->dialog_show("T", "D", Vector<String>(), freed), OK);
	EXPECT_EQ(ds->dialog_input_text("T", "D", "x", Callable()), OK);
	answer(host::SavePanel::RESPONSE_CANCEL);
	EXPECT_EQ(ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), freed, DisplayServer::INVALID_WINDOW_ID), OK);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(host::Alert::_get_shown().size(), 2u);

	EXPECT_EQ(ds->dialog_show("T", "D", Vector<String>(), failing), OK);
	EXPECT_TRUE(dialogs_reported(capture, "Failed to execute dialog callback: "));
	EXPECT_EQ(ds->dialog_input_text("T", "D", "x", failing), OK);
	EXPECT_TRUE(dialogs_reported(capture, "Failed to execute input dialog callback: "));
	answer(host::SavePanel::RESPONSE_OK, { "/tmp/a.txt" });
	EXPECT_EQ(ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), failing, DisplayServer::INVALID_WINDOW_ID), OK);
	EXPECT_TRUE(dialogs_reported(capture, "Failed to execute file dialog callback: "));
	EXPECT_EQ(capture.errors.size(), 3u);
}

TEST_F(DialogsTest, BeepSoundsTheAlert) {
	ds->beep();
	ds->beep();
	EXPECT_EQ(host::dialogs::_get_beep_count(), 2);
}

TEST_F(DialogsTest, EachModeConfiguresItsPanelAndReportsTheChosenPaths) {
	struct Case {
		DisplayServer::FileDialogMode mode;
		bool open;
		bool files;
		bool directories;
		bool multiple;
		std::vector<std::string> chosen;
		PackedStringArray reported;
	};
	const Case cases[] = {
		{ DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, true, true, false, false, { "/d/a.txt", "/d/b.txt" }, dialogs_paths({ "/d/a.txt" }) },
		{ DisplayServer::FILE_DIALOG_MODE_OPEN_FILES, true, true, false, true, { "/d/b.txt", "/d/a.txt", "/d/ü.txt" }, dialogs_paths({ "/d/b.txt", "/d/a.txt", "/d/ü.txt" }) },
		{ DisplayServer::FILE_DIALOG_MODE_OPEN_DIR, true, false, true, false, { "/d/sub" }, dialogs_paths({ "/d/sub" }) },
		{ DisplayServer::FILE_DIALOG_MODE_OPEN_ANY, true, true, true, false, { "/d/sub" }, dialogs_paths({ "/d/sub" }) },
		{ DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, false, false, false, false, { "/d/new.txt" }, dialogs_paths({ "/d/new.txt" }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.mode));
		calls->clear();
		answer(host::SavePanel::RESPONSE_OK, c.chosen);
		EXPECT_EQ(ds->file_dialog_show("Ignored title", String::utf8("/home/usér"), "", true, c.mode, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID), OK);

		const std::shared_ptr<host::SavePanel> panel = last_panel();
		ASSERT_TRUE(panel);
		EXPECT_EQ(panel->is_open_panel(), c.open);
		if (c.open) {
			const auto &open = static_cast<const host::OpenPanel &>(*panel);
			EXPECT_EQ(open.can_choose_files, c.files);
			EXPECT_EQ(open.can_choose_directories, c.directories);
			EXPECT_EQ(open.allows_multiple_selection, c.multiple);
		} else {
			EXPECT_EQ(panel->directory_url, "/d");
		}
		EXPECT_TRUE(panel->extension_hidden);
		EXPECT_TRUE(panel->can_select_hidden_extension);
		EXPECT_TRUE(panel->can_create_directories);
		EXPECT_TRUE(panel->shows_hidden_files);
		EXPECT_FALSE(panel->sheet_window);
		ASSERT_EQ(calls->size(), 1u);
		EXPECT_EQ((*calls)[0], dialogs_args({ true, c.reported, 0 }));
	}
	// The first panel started in the current directory.
	EXPECT_EQ(host::SavePanel::_get_shown().front()->directory_url, "/home/usér");
}

TEST_F(DialogsTest, FileNameIsSetOnlyWhenGiven) {
	struct Case {
		DisplayServer::FileDialogMode mode;
		const char *name;
		const char *field;
	};
	const Case cases[] = {
		{ DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, "", "Untitled" },
		{ DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, "scene.tscn", "scene.tscn" },
		{ DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, "", "" },
		{ DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, "scene.tscn", "scene.tscn" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ds->file_dialog_show("T", "/", c.name, false, c.mode, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID);
		ASSERT_TRUE(last_panel());
		EXPECT_EQ(last_panel()->name_field_string_value, c.field);
		EXPECT_FALSE(last_panel()->shows_hidden_files);
	}
}

TEST_F(DialogsTest, CallbackShapesCarryTheFilterIndexAndOptions) {
	Vector<String> filters;
	filters.push_back("*.png;PNG");
	filters.push_back("*.jpg;JPEG");
	Dictionary defaults;
	defaults["Quality"] = 1;
	defaults["Strip"] = false;

	// Cancelled without touching anything.
	ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, filters, callback, DisplayServer::INVALID_WINDOW_ID);
	ds->file_dialog_with_options_show("T", "/", "", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, filters, TypedArray<Dictionary>(), callback, DisplayServer::INVALID_WINDOW_ID);
	ds->file_dialog_with_options_show("T", "/", "", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, filters, two_options(), callback, DisplayServer::INVALID_WINDOW_ID);

	// Confirmed after picking the second filter and ticking the check box;
	// the system kept the type's own extension, which the filter restores.
	answer(host::SavePanel::RESPONSE_OK, { "/d/shot.jpeg" }, [](host::SavePanel &p_panel) {
		const auto &rows = p_panel.accessory_view->subviews.at(0)->rows;
		std::dynamic_pointer_cast<host::CheckBox>(rows.at(1).at(1))->_toggle();
		std::dynamic_pointer_cast<host::PopUpButton>(rows.at(2).at(1))->_choose(1);
	});
	ds->file_dialog_with_options_show("T", "/", "", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, filters, two_options(), callback, DisplayServer::INVALID_WINDOW_ID);

	// Cancelled after picking the second filter.
	answer(host::SavePanel::RESPONSE_CANCEL, {}, [](host::SavePanel &p_panel) {
		std::dynamic_pointer_cast<host::PopUpButton>(p_panel.accessory_view->subviews.at(0)->rows.at(0).at(1))->_choose(1);
	});
	ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, filters, callback, DisplayServer::INVALID_WINDOW_ID);

	Dictionary changed;
	changed["Quality"] = 1;
	changed["Strip"] = true;
	const std::vector<Array> expected = {
		dialogs_args({ false, PackedStringArray(), 0 }),
		dialogs_args({ false, PackedStringArray(), 0, Dictionary() }),
		dialogs_args({ false, PackedStringArray(), 0, defaults }),
		dialogs_args({ true, dialogs_paths({ "/d/shot.jpg" }), 1, changed }),
		dialogs_args({ false, PackedStringArray(), 1 }),
	};
	EXPECT_EQ(*calls, expected);
}

TEST_F(DialogsTest, InvalidModeShowsNothing) {
	for (int mode : { 5, -1 }) {
		SCOPED_TRACE(mode);
		ErrorCapture capture;
		EXPECT_EQ(ds->file_dialog_show("T", "/", "", false, DisplayServer::FileDialogMode(mode), Vector<String>(), callback, DisplayServer::MAIN_WINDOW_ID), FAILED);
		EXPECT_EQ(ds->file_dialog_with_options_show("T", "/", "", "", false, DisplayServer::FileDialogMode(mode), Vector<String>(), TypedArray<Dictionary>(), callback, DisplayServer::MAIN_WINDOW_ID), FAILED);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_NE(capture.errors[0].error.find("int(p_mode)"), std::string::npos);
		EXPECT_NE(capture.errors[0].error.find("FILE_DIALOG_MODE_SAVE_MAX"), std::string::npos);
	}
	EXPECT_TRUE(host::SavePanel::_get_shown().empty());
	EXPECT_TRUE(calls->empty());
}

TEST_F(DialogsTest, ParentWindowGivesASheetAndIsBroughtBackAfterTheAnswer) {
	const WindowID other = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(50, 50, 200, 100), false, DisplayServer::INVALID_WINDOW_ID);
	const WindowID popup = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(60, 60, 80, 60), false, DisplayServer::INVALID_WINDOW_ID);
	auto &windows = DisplayServerMacOSTestAccess::windows(ds);
	windows[popup].is_popup = true;
	const std::shared_ptr<host::Window> main_window = windows[DisplayServer::MAIN_WINDOW_ID].window_object;
	ASSERT_TRUE(main_window);

	// No parent: free-standing, nothing raised.
	ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_FALSE(last_panel()->sheet_window);
	EXPECT_TRUE(last_panel()->began);
	EXPECT_FALSE(MessageQueue::get_singleton()->has_messages());

	// A pop-up cannot hold a sheet.
	ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), callback, popup);
	EXPECT_FALSE(last_panel()->sheet_window);
	MessageQueue::get_singleton()->flush();

	ds->show_window(other);
	windows[other].window_object->make_key_and_order_front();
	ASSERT_FALSE(main_window->is_key_window());
	answer(host::SavePanel::RESPONSE_OK, { "/d/a.txt" });
	ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), callback, DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(last_panel()->sheet_window, main_window);
	ASSERT_EQ(calls->size(), 3u);
	// The window comes to the front when the queue is flushed, not before.
	EXPECT_FALSE(main_window->is_key_window());
	MessageQueue::get_singleton()->flush();
	EXPECT_TRUE(main_window->is_key_window());
}

TEST_F(DialogsTest, RootRefusesSiblingsThatShareItsPrefix) {
	struct Case {
		const char *chosen;
		bool confirmed;
	};
	const Case cases[] = {
		{ "/a/proj/scenes/main.scn", true },
		{ "/a/project-secret/keys.txt", false },
		{ "/a/proj/../outside.txt", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.chosen);
		calls->clear();
		answer(host::SavePanel::RESPONSE_OK, { c.chosen });
		ds->file_dialog_with_options_show("T", "/a/proj", "/a/proj", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), TypedArray<Dictionary>(), callback, DisplayServer::INVALID_WINDOW_ID);
		ASSERT_EQ(calls->size(), 1u);
		EXPECT_EQ(bool((*calls)[0][0]), c.confirmed);
		EXPECT_EQ(PackedStringArray((*calls)[0][1]).size(), c.confirmed ? 1 : 0);
	}
}

TEST_F(DialogsTest, SandboxedRunsRememberChosenLocationsOnce) {
	auto stored_paths = []() {
		std::vector<std::vector<uint8_t>> stored;
		std::vector<std::string> paths;
		if (!host::system_info::defaults_get_data_array("sec_bookmarks", stored)) {
			paths.push_back("<no array>");
		}
		for (const auto &data : stored) {
			std::string path;
			bool stale = false;
			host::system_info::bookmark_resolve(data, path, stale);
			paths.push_back(path);
		}
		return paths;
	};
	auto save = [this](const char *p_path) {
		answer(host::SavePanel::RESPONSE_OK, { p_path });
		ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID);
	};

	{
		// Not sandboxed: nothing is stored.
		PlatformScopedEnv no_sandbox("APP_SANDBOX_CONTAINER_ID", nullptr);
		save("/data/one.txt");
		EXPECT_EQ(stored_paths(), std::vector<std::string>{ "<no array>" });
	}

	PlatformScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", "org.orvex.test");
	// No stored array yet: it counts as empty, and the folder is remembered.
	save("/data/one.txt");
	save("/data/two.txt");
	EXPECT_EQ(stored_paths(), (std::vector<std::string>{ "/data" }));

	// Cancelling stores nothing.
	answer(host::SavePanel::RESPONSE_CANCEL);
	ds->file_dialog_show("T", "/", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID);

	// A stale entry matches nothing; already stored files are not added twice.
	host::system_info::defaults_set_data_array("sec_bookmarks", { host::system_info::bookmark_create("/data"), host::system_info::bookmark_create("/m/a.png"), host::system_info::bookmark_create("/m/stale.png") });
	host::system_info::_set_bookmark_stale("/m/stale.png", true);
	answer(host::SavePanel::RESPONSE_OK, { "/m/a.png", "/m/b.png", "/m/stale.png" });
	ds->file_dialog_show("T", "/m", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILES, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(stored_paths(), (std::vector<std::string>{ "/data", "/m/a.png", "/m/stale.png", "/m/b.png", "/m/stale.png" }));

	// Opening into a run whose array was cleared remembers the choice too.
	host::system_info::defaults_remove("sec_bookmarks");
	answer(host::SavePanel::RESPONSE_OK, { "/m/c.png" });
	ds->file_dialog_show("T", "/m", "", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), callback, DisplayServer::INVALID_WINDOW_ID);
	EXPECT_EQ(stored_paths(), (std::vector<std::string>{ "/m/c.png" }));
	EXPECT_EQ(calls->size(), 6u);
}
