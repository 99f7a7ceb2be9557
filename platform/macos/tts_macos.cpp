#include "platform/macos/tts_macos.h"

#include "core/math/math_funcs.h"
#include "core/string/print_string.h"
#include "core/variant/dictionary.h"
#include "platform/host/run_loop.h"
#include "servers/display/display_server.h"

namespace {

void tts_post(DisplayServer::TTSUtteranceEvent p_event, int64_t p_id, int p_pos = 0) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds) {
		ds->tts_post_utterance_event(p_event, p_id, p_pos);
	}
}

std::string tts_to_std(const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return std::string(utf8.get_data(), utf8.length());
}

} // namespace

std::shared_ptr<TTS_MacOS> TTS_MacOS::create() {
	std::shared_ptr<TTS_MacOS> tts(new TTS_MacOS);
	tts->speaking = false;
	tts->paused = false;
	tts->synth = host::SpeechSynthesizer::create();
	tts->synth->set_delegate(tts);
	print_verbose("Text-to-Speech: AVSpeechSynthesizer initialized.");
	return tts;
}

void TTS_MacOS::_on_main_thread(std::function<void(TTS_MacOS &)> p_handler) {
	if (host::RunLoop::current() == host::RunLoop::get_main()) {
		p_handler(*this);
		return;
	}
	std::weak_ptr<TTS_MacOS> weak = weak_from_this();
	host::RunLoop::get_main()->perform([weak, handler = std::move(p_handler)]() {
		if (std::shared_ptr<TTS_MacOS> self = weak.lock()) {
			handler(*self);
		}
	});
	host::RunLoop::get_main()->wake_up();
}

int64_t TTS_MacOS::_utterance_id(const std::shared_ptr<host::SpeechUtterance> &p_utterance) const {
	HashMap<std::shared_ptr<host::SpeechUtterance>, int64_t, UtteranceHasher>::ConstIterator E = ids.find(p_utterance);
	return E ? E->value : 0;
}

void TTS_MacOS::speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
	if (p_interrupt) {
		stop_speaking();
	}

	if (p_text.is_empty()) {
		tts_post(DisplayServer::TTS_UTTERANCE_CANCELED, p_utterance_id);
		return;
	}

	QueuedUtterance message;
	message.text = p_text;
	message.voice = p_voice;
	message.volume = CLAMP(p_volume, 0, 100);
	message.pitch = CLAMP(p_pitch, 0.f, 2.f);
	message.rate = CLAMP(p_rate, 0.1f, 10.f);
	message.id = p_utterance_id;
	queue.push_back(message);

	if (synth->is_paused()) {
		resume_speaking();
	} else {
		update();
	}
}

void TTS_MacOS::update() {
	if (speaking || queue.is_empty()) {
		return;
	}
	const QueuedUtterance &message = queue.front()->get();

	std::shared_ptr<host::SpeechUtterance> utterance = std::make_shared<host::SpeechUtterance>(tts_to_std(message.text));
	utterance->voice = host::SpeechSynthesizer::voice_with_identifier(tts_to_std(message.voice));

	// 0.1 maps to the lowest rate, 1.0 to the default and 10.0 to the
	// highest, linearly on each side; at 1.0 the rate is left alone.
	const float default_rate = host::SPEECH_RATE_DEFAULT;
	if (message.rate > 1.f) {
		utterance->rate = default_rate + (message.rate - 1.f) / 9.f * (host::SPEECH_RATE_MAXIMUM - default_rate);
	} else if (message.rate < 1.f) {
		utterance->rate = host::SPEECH_RATE_MINIMUM + (message.rate - 0.1f) / 0.9f * (default_rate - host::SPEECH_RATE_MINIMUM);
	}
	utterance->pitch_multiplier = message.pitch;
	utterance->volume = message.volume / 100.f;

	const int64_t id = message.id;
	ids.insert(utterance, id);
	synth->speak(utterance);
	tts_post(DisplayServer::TTS_UTTERANCE_STARTED, id);

	queue.erase(queue.front());
	speaking = true;
}

void TTS_MacOS::pause_speaking() {
	synth->pause_speaking(host::SpeechSynthesizer::BOUNDARY_IMMEDIATE);
	paused = true;
}

void TTS_MacOS::resume_speaking() {
	synth->continue_speaking();
	paused = false;
}

void TTS_MacOS::stop_speaking() {
	for (const QueuedUtterance &message : queue) {
		tts_post(DisplayServer::TTS_UTTERANCE_CANCELED, message.id);
	}
	queue.clear();
	// The utterance being spoken is reported by the synthesizer's own
	// cancellation notice.
	synth->stop_speaking(host::SpeechSynthesizer::BOUNDARY_IMMEDIATE);
	speaking = false;
	paused = false;
}

bool TTS_MacOS::is_speaking() const {
	return speaking || !queue.is_empty();
}

bool TTS_MacOS::is_paused() const {
	return synth->is_paused();
}

Array TTS_MacOS::get_voices() const {
	Array list;
	for (const host::SpeechVoice &voice : host::SpeechSynthesizer::speech_voices()) {
		Dictionary entry;
		entry["name"] = String::utf8(voice.name.c_str(), voice.name.size());
		entry["id"] = String::utf8(voice.identifier.c_str(), voice.identifier.size());
		entry["language"] = String::utf8(voice.language.c_str(), voice.language.size());
		list.push_back(entry);
	}
	return list;
}

void TTS_MacOS::_word_boundary(const std::shared_ptr<host::SpeechUtterance> &p_utterance, const host::TextRange &p_range) {
	// The range counts UTF-16 units; the engine counts code points, so a
	// surrogate pair counts once.
	const std::u16string &text = p_utterance->speech_string;
	const size_t limit = (size_t)MIN(p_range.location, (uint64_t)text.size());
	int position = 0;
	size_t i = 0;
	while (i < limit) {
		i += (text[i] / 1024 == 54) ? 2 : 1;
		position++;
	}
	tts_post(DisplayServer::TTS_UTTERANCE_BOUNDARY, _utterance_id(p_utterance), position);
}

void TTS_MacOS::_utterance_done(const std::shared_ptr<host::SpeechUtterance> &p_utterance, bool p_finished) {
	tts_post(p_finished ? DisplayServer::TTS_UTTERANCE_ENDED : DisplayServer::TTS_UTTERANCE_CANCELED, _utterance_id(p_utterance));
	ids.erase(p_utterance);
	// A stopped utterance's cancellation may arrive after a newer utterance
	// was handed over; that one is still being spoken.
	speaking = !ids.is_empty();
	update();
}

void TTS_MacOS::speech_will_speak_range(host::SpeechSynthesizer *p_synthesizer, const host::TextRange &p_range, const std::shared_ptr<host::SpeechUtterance> &p_utterance) {
	_on_main_thread([p_range, p_utterance](TTS_MacOS &p_self) { p_self._word_boundary(p_utterance, p_range); });
}

void TTS_MacOS::speech_did_finish(host::SpeechSynthesizer *p_synthesizer, const std::shared_ptr<host::SpeechUtterance> &p_utterance) {
	_on_main_thread([p_utterance](TTS_MacOS &p_self) { p_self._utterance_done(p_utterance, true); });
}

void TTS_MacOS::speech_did_cancel(host::SpeechSynthesizer *p_synthesizer, const std::shared_ptr<host::SpeechUtterance> &p_utterance) {
	_on_main_thread([p_utterance](TTS_MacOS &p_self) { p_self._utterance_done(p_utterance, false); });
}

TTS_MacOS::~TTS_MacOS() {
	queue.clear();
	if (synth) {
		synth->set_delegate(std::weak_ptr<host::SpeechDelegate>());
		synth.reset();
	}
	ids.clear();
}
