#pragma once

// The shared application object of the windowed run. It sees every event
// before the base dispatch: it turns the keyboard's media keys into engine
// keys and brings the application to the front when the main window shows,
// with extra steps when the program does not run as an application bundle.

#include "core/os/keyboard.h"
#include "platform/host/application.h"

class OrvexApplicationDelegate;

class OrvexApplication : public host::Application {
public:
	// The system's auxiliary-control key type to an engine key; Key::NONE
	// when the type has no key.
	static Key media_key_for_type(int p_type);

	// Decodes a system-defined event of subtype 8: key type in the upper 16
	// bits of data1, flags in the lower 16; answers false for other events.
	static bool decode_media_key(const host::Event &p_event, int &r_type, bool &r_pressed, bool &r_repeat);

	OrvexApplicationDelegate *get_orvex_delegate() const;

	virtual void send_event(const host::Event &p_event) override;
	// Maps the key; the display server queues it once it exists. Answers the key.
	Key media_key_event(int p_type, bool p_pressed, bool p_repeat);

	// Sent when the main window shows.
	void activate_application();
	void force_unbundled_window_activation_step1();
	void force_unbundled_window_activation_step2();
	void force_unbundled_window_activation_step3();

	// Whether the program runs as an application bundle that the system
	// started: a bundle name, no terminal on the standard streams, and the
	// bundle identifier equal to "__CFBundleIdentifier".
	static bool is_started_as_bundle();

	// The shared application as this class; made on first use.
	static OrvexApplication *shared_orvex();
};
