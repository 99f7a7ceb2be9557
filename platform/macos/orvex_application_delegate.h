#pragma once

// The application's delegate: starts the engine when launching has finished,
// turns termination requests into a close request, ends the process with the
// engine's exit code, hands opened files and URLs to the engine, keeps the
// accessibility display settings and forwards activation changes.

#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "platform/host/application.h"
#include "platform/host/menu.h"

#include <string>
#include <vector>

class OS_MacOS_NSApp;

class OrvexApplicationDelegate : public host::ApplicationDelegate, public host::ItemSearchHandler, public host::ActionTarget {
	OS_MacOS_NSApp *os_mac = nullptr;
	bool high_contrast = false;
	bool reduce_motion = false;
	bool reduce_transparency = false;
	bool voice_over = false;

	void _read_display_options();
	// Starts a new instance with the arguments, or keeps them as the
	// platform arguments before the game runs.
	void _open_arguments(const List<String> &p_args);

public:
	virtual void application_did_finish_launching() override;
	virtual TerminateReply application_should_terminate() override;
	virtual void application_will_terminate() override;
	virtual void application_did_become_active() override;
	virtual void application_did_resign_active() override;
	virtual void application_open_urls(const std::vector<std::string> &p_urls) override;
	virtual void application_open_files(const std::vector<std::string> &p_files) override;

	void show_about();
	void system_theme_changed();

	// The action of the engine's menu items: hands the item to the display
	// server, which queues its callback for the next event pass.
	void global_menu_callback(host::MenuItem *p_sender);

	// The actions that reach the delegate up the responder chain.
	virtual void perform_action(const std::string &p_action, host::MenuItem *p_sender) override;

	// The Help menu's search: items are [key, title] pairs.
	virtual void search_for_items(const std::string &p_search, int p_limit, const std::function<void(const std::vector<std::vector<std::string>> &)> &p_handler) override;
	virtual std::vector<std::string> localized_titles_for_item(const std::vector<std::string> &p_item) override;
	virtual void perform_action_for_item(const std::vector<std::string> &p_item) override;

	bool get_high_contrast() const { return high_contrast; }
	bool get_reduce_motion() const { return reduce_motion; }
	bool get_reduce_transparency() const { return reduce_transparency; }
	bool get_voice_over() const { return voice_over; }

	explicit OrvexApplicationDelegate(OS_MacOS_NSApp *p_os);
	virtual ~OrvexApplicationDelegate();
};
