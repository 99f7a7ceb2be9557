#include "platform/host/testing/stand_in.h"

#include "platform/host/appearance.h"
#include "platform/host/camera.h"
#include "platform/host/clock.h"
#include "platform/host/cursor.h"
#include "platform/host/dialogs.h"
#include "platform/host/event.h"
#include "platform/host/input_sources.h"
#include "platform/host/menu.h"
#include "platform/host/pasteboard.h"
#include "platform/host/power.h"
#include "platform/host/screen.h"
#include "platform/host/speech.h"
#include "platform/host/status_bar.h"
#include "platform/host/text_input.h"
#include "platform/host/window.h"
#include "platform/host/testing/audio_hal_control.h"
#include "platform/host/testing/midi_controls.h"

#include <atomic>

namespace host {
extern std::atomic<bool> exit_hook_installed;
extern std::atomic<int> exit_hook_status;
} // namespace host

namespace host::testing {

void reset_stand_in() {
	Application::_reset();
	RunLoop::get_main()->_reset();
	Bundle::_reset();
	Workspace::shared()._reset();
	Notifier::distributed()._reset();
	Notifier::workspace()._reset();
	Notifier::default_centre()._reset();
	camera::_reset();
	Alert::_reset();
	dialogs::_reset();
	ProcessInfo::_set_os_version(nullptr);
	system_info::_reset();
	volumes::_reset();
	TrustStore::_set_bundle_path("");
	audio::reset();
	midi::reset();
	Window::_reset();
	screens::_reset();
	pointer::_reset();
	event_state::_reset();
	input_sources::_reset();
	TextInputContext::current()._reset();
	power::_reset();
	Menu::_reset();
	StatusBar::system_status_bar()._reset();
	Pasteboard::general()._reset();
	appearance::_reset();
	SpeechSynthesizer::_reset();
}

ManualClock::ManualClock(double p_start) {
	Clock::_set_manual(p_start);
}

ManualClock::~ManualClock() {
	Clock::_set_manual(-1.0);
}

double ManualClock::now() const {
	return Clock::now();
}

void ManualClock::set(double p_seconds) {
	Clock::_set_manual(p_seconds);
}

void ManualClock::advance(double p_seconds) {
	Clock::_set_manual(Clock::now() + p_seconds);
}

ExitHook::ExitHook() {
	exit_hook_status.store(-1);
	exit_hook_installed.store(true);
}

ExitHook::~ExitHook() {
	exit_hook_installed.store(false);
}

int ExitHook::get_status() const {
	return exit_hook_status.load();
}

} // namespace host::testing
