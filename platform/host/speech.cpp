#include "platform/host/speech.h"

#include <chrono>

namespace host {

const float SPEECH_RATE_MINIMUM = 0.0f;
const float SPEECH_RATE_DEFAULT = 0.5f;
const float SPEECH_RATE_MAXIMUM = 1.0f;

namespace {

std::mutex voices_mutex;

std::vector<SpeechVoice> default_voices() {
	return {
		{ "com.orvex.voice.alex", "Alex", "en-US" },
		{ "com.orvex.voice.anna", "Anna", "de-DE" },
	};
}

std::vector<SpeechVoice> &voices() {
	static std::vector<SpeechVoice> list = default_voices();
	return list;
}

bool is_space(char16_t p_unit) {
	return p_unit == u' ' || p_unit == u'\t' || p_unit == u'\n' || p_unit == u'\r';
}

void append_utf16(std::u16string &r_text, uint32_t p_code) {
	if (p_code >= 0x10000) {
		p_code -= 0x10000;
		r_text.push_back(char16_t(0xD800 + (p_code >> 10)));
		r_text.push_back(char16_t(0xDC00 + (p_code & 0x3FF)));
	} else {
		r_text.push_back(char16_t(p_code));
	}
}

} // namespace

SpeechUtterance::SpeechUtterance(const std::string &p_text) {
	const size_t size = p_text.size();
	size_t i = 0;
	while (i < size) {
		const uint8_t lead = uint8_t(p_text[i]);
		int extra = 0;
		uint32_t code = 0;
		uint32_t min = 0;
		if (lead < 0x80) {
			code = lead;
		} else if ((lead & 0xE0) == 0xC0) {
			extra = 1;
			code = lead & 0x1F;
			min = 0x80;
		} else if ((lead & 0xF0) == 0xE0) {
			extra = 2;
			code = lead & 0x0F;
			min = 0x800;
		} else if ((lead & 0xF8) == 0xF0) {
			extra = 3;
			code = lead & 0x07;
			min = 0x10000;
		} else {
			append_utf16(speech_string, 0xFFFD);
			i++;
			continue;
		}
		bool ok = i + extra < size;
		for (int k = 1; ok && k <= extra; k++) {
			const uint8_t next = uint8_t(p_text[i + k]);
			if ((next & 0xC0) != 0x80) {
				ok = false;
			} else {
				code = (code << 6) | (next & 0x3F);
			}
		}
		if (!ok || code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
			append_utf16(speech_string, 0xFFFD);
			i++;
			continue;
		}
		append_utf16(speech_string, code);
		i += extra + 1;
	}
}

struct SpeechSynthesizer::Delivery {
	enum Kind {
		RANGE,
		FINISH,
		CANCEL,
	};
	Kind kind = RANGE;
	std::shared_ptr<SpeechUtterance> utterance;
	TextRange range;
	std::shared_ptr<SpeechDelegate> delegate;
};

struct SpeechSynthesizer::ThreadControl {
	std::mutex mutex;
	std::condition_variable condition;
	bool stop = false;
	bool work = false;
};

std::vector<SpeechVoice> SpeechSynthesizer::speech_voices() {
	std::lock_guard<std::mutex> lock(voices_mutex);
	return voices();
}

std::shared_ptr<SpeechVoice> SpeechSynthesizer::voice_with_identifier(const std::string &p_identifier) {
	std::lock_guard<std::mutex> lock(voices_mutex);
	for (const SpeechVoice &voice : voices()) {
		if (voice.identifier == p_identifier) {
			return std::make_shared<SpeechVoice>(voice);
		}
	}
	return nullptr;
}

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::create() {
	return std::shared_ptr<SpeechSynthesizer>(new SpeechSynthesizer);
}

void SpeechSynthesizer::set_delegate(const std::weak_ptr<SpeechDelegate> &p_delegate) {
	std::lock_guard<std::mutex> lock(mutex);
	delegate = p_delegate;
}

void SpeechSynthesizer::speak(const std::shared_ptr<SpeechUtterance> &p_utterance) {
	if (!p_utterance) {
		return;
	}
	{
		std::lock_guard<std::mutex> lock(mutex);
		pending.push_back(p_utterance);
		spoken.push_back(p_utterance);
	}
	_wake_thread();
}

bool SpeechSynthesizer::pause_speaking(Boundary p_boundary) {
	std::lock_guard<std::mutex> lock(mutex);
	if (!current && pending.empty()) {
		return false;
	}
	paused = true;
	return true;
}

bool SpeechSynthesizer::continue_speaking() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (!paused) {
			return false;
		}
		paused = false;
	}
	_wake_thread();
	return true;
}

bool SpeechSynthesizer::stop_speaking(Boundary p_boundary) {
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (current) {
			to_cancel.push_back(current);
			current.reset();
		}
		for (const std::shared_ptr<SpeechUtterance> &utterance : pending) {
			to_cancel.push_back(utterance);
		}
		pending.clear();
		paused = false;
		word_end = 0;
	}
	_wake_thread();
	return true;
}

bool SpeechSynthesizer::is_paused() const {
	std::lock_guard<std::mutex> lock(mutex);
	return paused;
}

bool SpeechSynthesizer::is_speaking() const {
	std::lock_guard<std::mutex> lock(mutex);
	return current || !pending.empty();
}

bool SpeechSynthesizer::_take_delivery(Delivery &r_delivery) {
	std::lock_guard<std::mutex> lock(mutex);
	r_delivery.delegate = delegate.lock();
	if (!to_cancel.empty()) {
		r_delivery.kind = Delivery::CANCEL;
		r_delivery.utterance = to_cancel.front();
		to_cancel.pop_front();
		return true;
	}
	if (paused) {
		return false;
	}
	if (!current) {
		if (pending.empty()) {
			return false;
		}
		current = pending.front();
		pending.pop_front();
		word_end = 0;
	}
	const std::u16string &text = current->speech_string;
	size_t start = word_end;
	while (start < text.size() && is_space(text[start])) {
		start++;
	}
	if (start < text.size()) {
		size_t end = start;
		while (end < text.size() && !is_space(text[end])) {
			end++;
		}
		word_end = end;
		r_delivery.kind = Delivery::RANGE;
		r_delivery.utterance = current;
		r_delivery.range.location = start;
		r_delivery.range.length = end - start;
		return true;
	}
	r_delivery.kind = Delivery::FINISH;
	r_delivery.utterance = current;
	current.reset();
	word_end = 0;
	return true;
}

bool SpeechSynthesizer::_step() {
	Delivery delivery;
	if (!_take_delivery(delivery)) {
		return false;
	}
	// The delegate runs without the synthesizer's lock, so it may call back.
	if (delivery.delegate) {
		switch (delivery.kind) {
			case Delivery::RANGE:
				delivery.delegate->speech_will_speak_range(this, delivery.range, delivery.utterance);
				break;
			case Delivery::FINISH:
				delivery.delegate->speech_did_finish(this, delivery.utterance);
				break;
			case Delivery::CANCEL:
				delivery.delegate->speech_did_cancel(this, delivery.utterance);
				break;
		}
	}
	return true;
}

int SpeechSynthesizer::_run(int p_limit) {
	int count = 0;
	while (count < p_limit && _step()) {
		count++;
	}
	return count;
}

void SpeechSynthesizer::_wake_thread() {
	std::shared_ptr<ThreadControl> control;
	{
		std::lock_guard<std::mutex> lock(mutex);
		control = thread_control;
	}
	if (control) {
		std::lock_guard<std::mutex> lock(control->mutex);
		control->work = true;
		control->condition.notify_all();
	}
}

void SpeechSynthesizer::_thread_loop(std::weak_ptr<SpeechSynthesizer> p_synthesizer, std::shared_ptr<ThreadControl> p_control) {
	while (true) {
		{
			std::unique_lock<std::mutex> lock(p_control->mutex);
			if (p_control->stop) {
				return;
			}
		}
		bool delivered = false;
		{
			// Held only for the step: when the last owner lets go meanwhile,
			// the synthesizer ends here and the loop stops below.
			std::shared_ptr<SpeechSynthesizer> synthesizer = p_synthesizer.lock();
			if (!synthesizer) {
				return;
			}
			delivered = synthesizer->_step();
		}
		if (!delivered) {
			std::unique_lock<std::mutex> lock(p_control->mutex);
			p_control->condition.wait_for(lock, std::chrono::milliseconds(5), [&] { return p_control->stop || p_control->work; });
			p_control->work = false;
		}
	}
}

void SpeechSynthesizer::_start_thread() {
	std::lock_guard<std::mutex> lock(mutex);
	if (thread_control) {
		return;
	}
	thread_control = std::make_shared<ThreadControl>();
	thread = std::thread(_thread_loop, weak_from_this(), thread_control);
}

void SpeechSynthesizer::_stop_thread() {
	std::shared_ptr<ThreadControl> control;
	std::thread worker;
	{
		std::lock_guard<std::mutex> lock(mutex);
		control = thread_control;
		thread_control.reset();
		worker = std::move(thread);
	}
	if (!control) {
		return;
	}
	{
		std::lock_guard<std::mutex> lock(control->mutex);
		control->stop = true;
		control->condition.notify_all();
	}
	if (worker.joinable()) {
		if (worker.get_id() == std::this_thread::get_id()) {
			worker.detach();
		} else {
			worker.join();
		}
	}
}

std::vector<std::shared_ptr<SpeechUtterance>> SpeechSynthesizer::_get_spoken() const {
	std::lock_guard<std::mutex> lock(mutex);
	return spoken;
}

void SpeechSynthesizer::_set_voices(const std::vector<SpeechVoice> &p_voices) {
	std::lock_guard<std::mutex> lock(voices_mutex);
	voices() = p_voices;
}

void SpeechSynthesizer::_reset() {
	std::lock_guard<std::mutex> lock(voices_mutex);
	voices() = default_voices();
}

SpeechSynthesizer::~SpeechSynthesizer() {
	_stop_thread();
}

} // namespace host
