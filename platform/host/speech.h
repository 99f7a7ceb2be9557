#pragma once

// Stand-in for the system speech synthesizer: voices with an identifier, a
// name and a language; utterances with their text (UTF-16, as the system
// keeps it), voice, rate, pitch multiplier and volume; a synthesizer that
// queues the utterances it is handed and speaks them one at a time, word by
// word. Its delegate hears each word's range, the end of each utterance and
// each cancellation. Nothing speaks by itself: speech advances on the
// synthesizer's own delivery thread once a test starts it, or one
// notification per `_step` on the calling thread.

#include "platform/host/text_input.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

// The rates of an utterance: the lowest, the default and the highest.
extern const float SPEECH_RATE_MINIMUM;
extern const float SPEECH_RATE_DEFAULT;
extern const float SPEECH_RATE_MAXIMUM;

struct SpeechVoice {
	std::string identifier;
	std::string name;
	std::string language;
};

class SpeechUtterance {
public:
	std::u16string speech_string;
	std::shared_ptr<SpeechVoice> voice;
	float rate = SPEECH_RATE_DEFAULT;
	float pitch_multiplier = 1.0f;
	float volume = 1.0f;

	// The text from UTF-8; malformed sequences become U+FFFD.
	explicit SpeechUtterance(const std::string &p_text);
};

class SpeechSynthesizer;

class SpeechDelegate {
public:
	virtual void speech_will_speak_range(SpeechSynthesizer *p_synthesizer, const TextRange &p_range, const std::shared_ptr<SpeechUtterance> &p_utterance) {}
	virtual void speech_did_finish(SpeechSynthesizer *p_synthesizer, const std::shared_ptr<SpeechUtterance> &p_utterance) {}
	virtual void speech_did_cancel(SpeechSynthesizer *p_synthesizer, const std::shared_ptr<SpeechUtterance> &p_utterance) {}
	virtual ~SpeechDelegate() {}
};

class SpeechSynthesizer : public std::enable_shared_from_this<SpeechSynthesizer> {
public:
	enum Boundary {
		BOUNDARY_IMMEDIATE = 0,
		BOUNDARY_WORD = 1,
	};

private:
	struct Delivery;
	struct ThreadControl;

	mutable std::mutex mutex;
	std::weak_ptr<SpeechDelegate> delegate;
	std::deque<std::shared_ptr<SpeechUtterance>> pending;
	std::shared_ptr<SpeechUtterance> current;
	size_t word_end = 0;
	// Stopped utterances whose cancellation is still to be delivered.
	std::deque<std::shared_ptr<SpeechUtterance>> to_cancel;
	bool paused = false;
	std::vector<std::shared_ptr<SpeechUtterance>> spoken;
	std::shared_ptr<ThreadControl> thread_control;
	std::thread thread;

	bool _take_delivery(Delivery &r_delivery);
	void _wake_thread();
	static void _thread_loop(std::weak_ptr<SpeechSynthesizer> p_synthesizer, std::shared_ptr<ThreadControl> p_control);

	SpeechSynthesizer() {}

public:
	// The installed voices, in the system's order.
	static std::vector<SpeechVoice> speech_voices();
	// The voice with the identifier, or null.
	static std::shared_ptr<SpeechVoice> voice_with_identifier(const std::string &p_identifier);

	static std::shared_ptr<SpeechSynthesizer> create();

	// The delegate is held weakly.
	void set_delegate(const std::weak_ptr<SpeechDelegate> &p_delegate);
	// Queues the utterance behind those already handed over.
	void speak(const std::shared_ptr<SpeechUtterance> &p_utterance);
	// False when there is nothing to pause.
	bool pause_speaking(Boundary p_boundary);
	bool continue_speaking();
	// Cancels the current and every queued utterance; their cancellations
	// are delivered later, like every other notification.
	bool stop_speaking(Boundary p_boundary);
	bool is_paused() const;
	bool is_speaking() const;

	// Test side. Delivers the next notification on the calling thread: a
	// pending cancellation first, else (unless paused) the next word of the
	// current utterance or its end. False when there was nothing to deliver.
	bool _step();
	// Steps until nothing is left (at most p_limit notifications); answers
	// how many were delivered.
	int _run(int p_limit = 10000);
	// Delivers every notification from the synthesizer's own thread.
	void _start_thread();
	void _stop_thread();
	// Every utterance handed over, in order.
	std::vector<std::shared_ptr<SpeechUtterance>> _get_spoken() const;
	static void _set_voices(const std::vector<SpeechVoice> &p_voices);
	static void _reset();

	~SpeechSynthesizer();
};

} // namespace host
