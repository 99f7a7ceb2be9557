// Layout direction and the right-to-left decision of windows, translation
// and oversampling switches, accessibility texts and leaving the parent when
// hidden.

#include "window_test.h"

#include "core/config/project_settings.h"
#include "scene/gui/control.h"
#include "servers/text/text_server_manager.h"
#include "support/recording_text_server.h"

// A control whose own decision is fixed.
class FixedDirectionControl : public Control {
	OVCLASS(FixedDirectionControl, Control);

public:
	bool rtl = true;
	bool is_layout_rtl() const override { return rtl; }
};

// Counts the layout-direction notifications that reach it.
class DirectionNoteProbe : public Node {
	OVCLASS(DirectionNoteProbe, Node);

public:
	int seen = 0;
	void _notification(int p_what) {
		if (p_what == Control::NOTIFICATION_LAYOUT_DIRECTION_CHANGED) {
			seen++;
		}
	}
};

class WindowLayoutTest : public WindowTest {
protected:
	void TearDown() override {
		Window::set_root_layout_direction(0);
		WindowTest::TearDown();
	}
};

TEST_F(WindowLayoutTest, InheritedDirectionComesFromTheNearestControlOrWindow) {
	// A window with no parent: the root layout direction decides.
	Window::set_root_layout_direction(2);
	EXPECT_TRUE(root()->is_layout_rtl());
	Window::set_root_layout_direction(1);
	EXPECT_FALSE(root()->is_layout_rtl());

	FixedDirectionControl *control = memnew(FixedDirectionControl);
	root()->add_child(control);
	Node *plain = memnew(Node);
	control->add_child(plain);
	Window *under_control = add_window("UnderControl", false, control);
	Window *under_plain = add_window("UnderPlain", false, plain);
	Window *under_window = add_window("UnderWindow", false, under_plain);

	struct Case {
		const char *name;
		bool control_rtl;
		const char *plain_domain; // null: inherited
		int root_direction;
		bool under_control, under_plain, under_window;
	};
	const Case cases[] = {
		{ "control rtl", true, nullptr, 1, true, true, true },
		{ "control ltr", false, nullptr, 2, false, false, false },
		// Another translation domain ends the walk: the root decides.
		{ "domain break, root ltr", true, "other", 1, true, false, false },
		{ "domain break, root rtl", false, "other", 2, false, true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		control->rtl = c.control_rtl;
		if (c.plain_domain) {
			plain->set_translation_domain(c.plain_domain);
			under_plain->set_translation_domain(c.plain_domain);
		}
		Window::set_root_layout_direction(c.root_direction);
		EXPECT_EQ(under_control->is_layout_rtl(), c.under_control);
		EXPECT_EQ(under_plain->is_layout_rtl(), c.under_plain);
		// The window below asks its parent window.
		EXPECT_EQ(under_window->is_layout_rtl(), c.under_window);
	}
	// Its own direction overrides what is inherited.
	under_window->set_layout_direction(Window::LAYOUT_DIRECTION_LTR);
	EXPECT_FALSE(under_window->is_layout_rtl());
	under_plain->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	under_window->set_layout_direction(Window::LAYOUT_DIRECTION_INHERITED);
	EXPECT_TRUE(under_window->is_layout_rtl());
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowLayoutTest, LocaleDirectionsAskThePrimaryTextServer) {
	// Text servers read project settings when they are made.
	ProjectSettings *owned = ProjectSettings::get_singleton() ? nullptr : memnew(ProjectSettings);
	if (!ClassDB::class_exists("TextServer")) {
		ClassDB::register_abstract_class<TextServer>();
	}
	TextServerManager *manager = memnew(TextServerManager);
	Ref<RecordingTextServer> text;
	text.instantiate();
	manager->set_primary_interface(text);

	Window *w = add_window("W", false);
	text->replies["is_locale_right_to_left"] = true;
	for (Window::LayoutDirection d : { Window::LAYOUT_DIRECTION_APPLICATION_LOCALE, Window::LAYOUT_DIRECTION_SYSTEM_LOCALE }) {
		w->set_layout_direction(d);
		EXPECT_TRUE(w->is_layout_rtl()) << int(d);
	}
	text->replies["is_locale_right_to_left"] = false;
	EXPECT_FALSE(w->is_layout_rtl());
	// The root direction "system locale" asks the system's locale.
	text->calls.clear();
	Window::set_root_layout_direction(3);
	EXPECT_FALSE(root()->is_layout_rtl());
	ASSERT_EQ(text->calls.size(), 1u);
	EXPECT_EQ(text->calls[0].args[0], Variant(OS::get_singleton()->get_locale()));

	manager->set_primary_interface(Ref<TextServer>());
	memdelete(manager);
	text.unref();
	if (owned) {
		memdelete(owned);
	}
}

TEST_F(WindowLayoutTest, TheForcedSettingMakesEveryDirectionButLtrRightToLeft) {
	ProjectSettings *owned = ProjectSettings::get_singleton() ? nullptr : memnew(ProjectSettings);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const char *forced = "internationalization/rendering/force_right_to_left_layout_direction";
	Window *w = add_window("W", false);
	Window::set_root_layout_direction(1);

	const Window::LayoutDirection all[] = { Window::LAYOUT_DIRECTION_INHERITED, Window::LAYOUT_DIRECTION_APPLICATION_LOCALE,
		Window::LAYOUT_DIRECTION_LTR, Window::LAYOUT_DIRECTION_RTL, Window::LAYOUT_DIRECTION_SYSTEM_LOCALE };
	auto answers = [&]() {
		std::vector<bool> out;
		for (Window::LayoutDirection d : all) {
			w->set_layout_direction(d);
			out.push_back(w->is_layout_rtl());
		}
		return out;
	};
	settings->set_setting(forced, false);
	EXPECT_EQ(answers(), (std::vector<bool>{ false, false, false, true, false }));
	// Turned on while running: seen at the next call.
	settings->set_setting(forced, true);
	EXPECT_EQ(answers(), (std::vector<bool>{ true, true, false, true, true }));
	settings->set_setting(forced, false);
	EXPECT_EQ(answers(), (std::vector<bool>{ false, false, false, true, false }));
	if (owned) {
		memdelete(owned);
	}
}

TEST_F(WindowLayoutTest, SettingTheDirectionNotifiesTheSubtreeEveryTime) {
	Window *w = add_window("W", false);
	DirectionNoteProbe *probe = memnew(DirectionNoteProbe);
	w->add_child(probe);
	w->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	w->set_layout_direction(Window::LAYOUT_DIRECTION_RTL);
	EXPECT_EQ(probe->seen, 2);
	EXPECT_EQ(w->get_layout_direction(), Window::LAYOUT_DIRECTION_RTL);

	for (int bad : { 5, -1 }) {
		capture.clear();
		w->set_layout_direction(Window::LayoutDirection(bad));
		EXPECT_EQ(capture.errors.size(), 1u) << bad;
	}
	EXPECT_EQ(probe->seen, 2);
	EXPECT_EQ(w->get_layout_direction(), Window::LAYOUT_DIRECTION_RTL);
}

TEST_F(WindowLayoutTest, SwitchesAndAccessibilityTexts) {
	Window *w = add_window("W", false);
	w->set_auto_translate(true);
	EXPECT_TRUE(w->is_auto_translating());
	EXPECT_EQ(w->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_ALWAYS);
	w->set_auto_translate(false);
	EXPECT_FALSE(w->is_auto_translating());
	EXPECT_EQ(w->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_DISABLED);

	w->set_use_font_oversampling(false);
	EXPECT_FALSE(w->is_using_oversampling());
	EXPECT_FALSE(w->is_using_font_oversampling());
	w->set_use_font_oversampling(true);
	EXPECT_TRUE(w->is_using_font_oversampling());

	w->set_accessibility_name("Settings");
	w->set_accessibility_description("Game options");
	EXPECT_EQ(w->get_accessibility_name(), "Settings");
	EXPECT_EQ(w->get_accessibility_description(), "Game options");
}

TEST_F(WindowLayoutTest, AHiddenWindowLeavesItsParentWhenAsked) {
	root()->set_embedding_subwindows(true);
	Window *dialog = memnew(Window);
	dialog->set_visible(false);
	dialog->set_unparent_when_invisible(true);
	dialog->popup_exclusive_centered(root(), Vector2i(100, 50));
	ASSERT_EQ(dialog->get_parent(), root());
	dialog->hide();
	EXPECT_EQ(dialog->get_parent(), nullptr);
	EXPECT_FALSE(dialog->is_inside_tree());
	// Shown again through an exclusive popup, it comes back.
	dialog->popup_exclusive(root());
	EXPECT_EQ(dialog->get_parent(), root());
	EXPECT_TRUE(dialog->is_visible());
	dialog->hide();
	// Hiding it again without a parent changes nothing.
	dialog->hide();
	EXPECT_EQ(dialog->get_parent(), nullptr);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
	memdelete(dialog);
}
