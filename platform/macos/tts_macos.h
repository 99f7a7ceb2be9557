#pragma once

// Text to speech through the system speech synthesizer. Utterances wait in a
// queue of our own and are handed to the synthesizer one at a time; their
// start, word boundaries, end and cancellation are posted under the caller's
// utterance id to the display server, which hands them to the script
// callbacks. The synthesizer's notifications may arrive on another thread:
// they are carried over to the main run loop, so that the state below is only
// ever touched on the main thread.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "platform/host/speech.h"

#include <functional>
#include <memory>

class TTS_MacOS : public host::SpeechDelegate, public std::enable_shared_from_this<TTS_MacOS> {
public:
	struct QueuedUtterance {
		String text;
		String voice;
		int volume = 50;
		float pitch = 1.0f;
		float rate = 1.0f;
		int64_t id = 0;
	};

private:
	struct UtteranceHasher {
		static uint32_t hash(const std::shared_ptr<host::SpeechUtterance> &p_utterance) { return HashMapHasherDefault::hash(p_utterance.get()); }
	};

	bool speaking = false;
	HashMap<std::shared_ptr<host::SpeechUtterance>, int64_t, UtteranceHasher> ids;
	bool paused = false;
	std::shared_ptr<host::SpeechSynthesizer> synth;
	List<QueuedUtterance> queue;

	// Runs the handler at once on the main thread, else queues it on the main
	// run loop; a handler queued for an object that is gone is dropped.
	void _on_main_thread(std::function<void(TTS_MacOS &)> p_handler);
	int64_t _utterance_id(const std::shared_ptr<host::SpeechUtterance> &p_utterance) const;
	void _word_boundary(const std::shared_ptr<host::SpeechUtterance> &p_utterance, const host::TextRange &p_range);
	void _utterance_done(const std::shared_ptr<host::SpeechUtterance> &p_utterance, bool p_finished);

	TTS_MacOS() {}

public:
	static std::shared_ptr<TTS_MacOS> create();

	void speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt);
	void pause_speaking();
	void resume_speaking();
	void stop_speaking();
	bool is_speaking() const;
	bool is_paused() const;
	Array get_voices() const;
	// Hands the oldest waiting utterance to the synthesizer when none is
	// being spoken.
	void update();

	void speech_will_speak_range(host::SpeechSynthesizer *p_synthesizer, const host::TextRange &p_range, const std::shared_ptr<host::SpeechUtterance> &p_utterance) override;
	void speech_did_finish(host::SpeechSynthesizer *p_synthesizer, const std::shared_ptr<host::SpeechUtterance> &p_utterance) override;
	void speech_did_cancel(host::SpeechSynthesizer *p_synthesizer, const std::shared_ptr<host::SpeechUtterance> &p_utterance) override;

	// Test side.
	std::shared_ptr<host::SpeechSynthesizer> _get_synthesizer() const { return synth; }
	int _get_waiting_count() const { return queue.size(); }

	~TTS_MacOS();
};
