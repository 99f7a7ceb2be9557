#include "core/object/message_queue.h"
#include "platform/host/run_loop.h"
#include "platform/host/speech.h"
#include "platform/macos/tts_macos.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "tests/test_utils.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<std::string> TTSLog;

// Records each utterance event as text: the event's name and the call's
// arguments ("started 7", "boundary 3 7").
Callable tts_recorder(const char *p_name, TTSLog *r_log) {
	return MacTestCallable::make([name = std::string(p_name), r_log](const Variant **p_arguments, int p_argcount) {
		std::string entry = name;
		for (int i = 0; i < p_argcount; i++) {
			entry += " " + std::to_string((int64_t)*p_arguments[i]);
		}
		r_log->push_back(entry);
	});
}

class TTSMacOSTest : public DisplayServerMacOSTest {
protected:
	MessageQueue *owned_queue = nullptr;
	TTSLog log;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
	}

	std::shared_ptr<TTS_MacOS> &tts() { return DisplayServerMacOSTestAccess::tts(ds); }

	// A server whose utterance events all go to `log`.
	DisplayServerMacOS *make_speaking_server() {
		make_server();
		ds->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_STARTED, tts_recorder("started", &log));
		ds->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, tts_recorder("ended", &log));
		ds->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_CANCELED, tts_recorder("canceled", &log));
		ds->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_BOUNDARY, tts_recorder("boundary", &log));
		return ds;
	}

	std::shared_ptr<host::SpeechSynthesizer> synth() {
		EXPECT_TRUE(tts());
		return tts()->_get_synthesizer();
	}

	// The events delivered so far (the callbacks run from the message queue);
	// the log starts over.
	TTSLog events() {
		MessageQueue::get_main_singleton()->flush();
		TTSLog result;
		result.swap(log);
		return result;
	}

	void TearDown() override {
		if (ds) {
			memdelete(ds);
			ds = nullptr;
		}
		if (owned_queue) {
			owned_queue->flush();
			memdelete(owned_queue);
		}
		DisplayServerMacOSTest::TearDown();
	}
};

TEST_F(TTSMacOSTest, TheSpeechObjectIsMadeAtStartWhenEnabledElseOnFirstUse) {
	settings->set_setting("audio/general/text_to_speech", true);
	make_speaking_server();
	EXPECT_TRUE(tts());
	memdelete(ds);
	ds = nullptr;

	settings->set_setting("audio/general/text_to_speech", false);
	const std::vector<std::pair<const char *, std::function<void(DisplayServer *)>>> operations = {
		{ "is_speaking", [](DisplayServer *p_ds) { EXPECT_FALSE(p_ds->tts_is_speaking()); } },
		{ "is_paused", [](DisplayServer *p_ds) { EXPECT_FALSE(p_ds->tts_is_paused()); } },
		{ "get_voices", [](DisplayServer *p_ds) { EXPECT_EQ(p_ds->tts_get_voices().size(), 2); } },
		{ "speak", [](DisplayServer *p_ds) { p_ds->tts_speak("hi", ""); } },
		{ "pause", [](DisplayServer *p_ds) { p_ds->tts_pause(); } },
		{ "resume", [](DisplayServer *p_ds) { p_ds->tts_resume(); } },
		{ "stop", [](DisplayServer *p_ds) { p_ds->tts_stop(); } },
	};
	for (const auto &operation : operations) {
		SCOPED_TRACE(operation.first);
		make_speaking_server();
		EXPECT_FALSE(tts());
		ErrorCapture capture;
		operation.second(ds);
		EXPECT_TRUE(tts());
		EXPECT_TRUE(capture.errors.empty());
		memdelete(ds);
		ds = nullptr;
	}
}

TEST_F(TTSMacOSTest, UtterancesAreSpokenOneAfterAnother) {
	make_speaking_server();
	ds->tts_speak("one two", "", 50, 1.0f, 1.0f, 1);
	ds->tts_speak("three", "", 50, 1.0f, 1.0f, 2);
	ds->tts_speak("  four  ", "", 50, 1.0f, 1.0f, 3);
	EXPECT_TRUE(ds->tts_is_speaking());
	EXPECT_EQ(events(), (TTSLog{ "started 1" }));
	EXPECT_EQ(synth()->_get_spoken().size(), 1u) << "one utterance at a time is handed over";

	synth()->_run();
	EXPECT_EQ(events(), (TTSLog{ "boundary 0 1", "boundary 4 1", "ended 1", "started 2", "boundary 0 2", "ended 2", "started 3", "boundary 2 3", "ended 3" }));
	EXPECT_FALSE(ds->tts_is_speaking());
}

TEST_F(TTSMacOSTest, BoundariesCountCodePointsNotUTF16Units) {
	make_speaking_server();
	// U+1F389 and U+1D11E take two UTF-16 units each.
	ds->tts_speak(String::utf8("a \xF0\x9F\x8E\x89 b \xF0\x9D\x84\x9E\xF0\x9D\x84\x9E c"), "", 50, 1.0f, 1.0f, 5);
	synth()->_run();
	EXPECT_EQ(events(), (TTSLog{ "started 5", "boundary 0 5", "boundary 2 5", "boundary 4 5", "boundary 6 5", "boundary 9 5", "ended 5" }));
}

TEST_F(TTSMacOSTest, ArgumentsAreClampedAndRatesMapped) {
	make_speaking_server();
	const float min = host::SPEECH_RATE_MINIMUM;
	const float def = host::SPEECH_RATE_DEFAULT;
	const float max = host::SPEECH_RATE_MAXIMUM;
	struct Case {
		int volume;
		float pitch;
		float rate;
		float expected_volume;
		float expected_pitch;
		float expected_rate;
	};
	const Case cases[] = {
		{ 50, 1.0f, 1.0f, 0.5f, 1.0f, def },
		{ 150, 3.0f, 20.0f, 1.0f, 2.0f, max },
		{ -5, -1.0f, 0.0f, 0.0f, 0.0f, min },
		{ 100, 0.5f, 10.0f, 1.0f, 0.5f, max },
		{ 0, 2.0f, 0.1f, 0.0f, 2.0f, min },
		{ 25, 1.5f, 5.5f, 0.25f, 1.5f, def + 0.5f * (max - def) },
		{ 75, 0.25f, 0.55f, 0.75f, 0.25f, min + 0.5f * (def - min) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.volume << " " << c.pitch << " " << c.rate);
		ds->tts_speak("word", "", c.volume, c.pitch, c.rate, 1, true);
		const std::shared_ptr<host::SpeechUtterance> utterance = synth()->_get_spoken().back();
		EXPECT_FLOAT_EQ(utterance->volume, c.expected_volume);
		EXPECT_FLOAT_EQ(utterance->pitch_multiplier, c.expected_pitch);
		EXPECT_FLOAT_EQ(utterance->rate, c.expected_rate);
	}

	ds->tts_speak("word", "com.orvex.voice.anna", 50, 1.0f, 1.0f, 1, true);
	ASSERT_TRUE(synth()->_get_spoken().back()->voice);
	EXPECT_EQ(synth()->_get_spoken().back()->voice->identifier, "com.orvex.voice.anna");
	ds->tts_speak("word", "no.such.voice", 50, 1.0f, 1.0f, 1, true);
	EXPECT_FALSE(synth()->_get_spoken().back()->voice) << "an unknown voice speaks with none";
}

TEST_F(TTSMacOSTest, EmptyTextIsCanceledAndInterruptCancelsTheQueueFirst) {
	make_speaking_server();
	ds->tts_speak("", "", 50, 1.0f, 1.0f, 7);
	EXPECT_EQ(events(), (TTSLog{ "canceled 7" }));
	EXPECT_FALSE(ds->tts_is_speaking());
	EXPECT_TRUE(synth()->_get_spoken().empty());

	ds->tts_speak("a", "", 50, 1.0f, 1.0f, 1);
	ds->tts_speak("b", "", 50, 1.0f, 1.0f, 2);
	ds->tts_speak("c", "", 50, 1.0f, 1.0f, 3);
	ds->tts_speak("", "", 50, 1.0f, 1.0f, 9, true);
	EXPECT_EQ(events(), (TTSLog{ "started 1", "canceled 2", "canceled 3", "canceled 9" }));
	EXPECT_FALSE(ds->tts_is_speaking());
	// The utterance being spoken ends through the synthesizer's notice.
	synth()->_run();
	EXPECT_EQ(events(), (TTSLog{ "canceled 1" }));
}

TEST_F(TTSMacOSTest, StopCancelsTheQueueInOrderThenTheCurrentUtterance) {
	make_speaking_server();
	ds->tts_speak("a b", "", 50, 1.0f, 1.0f, 1);
	ds->tts_speak("c", "", 50, 1.0f, 1.0f, 2);
	ds->tts_speak("d", "", 50, 1.0f, 1.0f, 3);
	synth()->_step();
	ds->tts_pause();
	ds->tts_stop();
	EXPECT_FALSE(ds->tts_is_speaking());
	EXPECT_FALSE(ds->tts_is_paused());
	EXPECT_EQ(events(), (TTSLog{ "started 1", "boundary 0 1", "canceled 2", "canceled 3" }));
	synth()->_run();
	EXPECT_EQ(events(), (TTSLog{ "canceled 1" }));
	EXPECT_EQ(synth()->_get_spoken().size(), 1u);
}

TEST_F(TTSMacOSTest, PauseHoldsSpeechAndSpeakingResumesIt) {
	make_speaking_server();
	ds->tts_speak("one two", "", 50, 1.0f, 1.0f, 1);
	synth()->_step();
	ds->tts_pause();
	EXPECT_TRUE(ds->tts_is_paused());
	EXPECT_TRUE(ds->tts_is_speaking());
	EXPECT_FALSE(synth()->_step()) << "nothing is spoken while paused";

	ds->tts_resume();
	EXPECT_FALSE(ds->tts_is_paused());
	ds->tts_pause();

	// Speaking while paused queues the new utterance and resumes; it starts
	// after the current one ends.
	ds->tts_speak("three", "", 50, 1.0f, 1.0f, 2);
	EXPECT_FALSE(ds->tts_is_paused());
	EXPECT_EQ(events(), (TTSLog{ "started 1", "boundary 0 1" }));
	synth()->_run();
	EXPECT_EQ(events(), (TTSLog{ "boundary 4 1", "ended 1", "started 2", "boundary 0 2", "ended 2" }));
}

TEST_F(TTSMacOSTest, ALateCancellationLeavesTheNewerUtteranceSpeaking) {
	make_speaking_server();
	ds->tts_speak("old", "", 50, 1.0f, 1.0f, 1);
	ds->tts_stop();
	ds->tts_speak("new", "", 50, 1.0f, 1.0f, 2);
	ds->tts_speak("next", "", 50, 1.0f, 1.0f, 3);
	EXPECT_EQ(events(), (TTSLog{ "started 1", "started 2" }));

	// The stopped utterance's cancellation arrives while "new" is spoken:
	// "next" must keep waiting for it.
	ASSERT_TRUE(synth()->_step());
	EXPECT_EQ(events(), (TTSLog{ "canceled 1" }));
	EXPECT_TRUE(ds->tts_is_speaking());
	EXPECT_EQ(synth()->_get_spoken().size(), 2u);

	synth()->_run();
	EXPECT_EQ(events(), (TTSLog{ "boundary 0 2", "ended 2", "started 3", "boundary 0 3", "ended 3" }));
	EXPECT_FALSE(ds->tts_is_speaking());
}

TEST_F(TTSMacOSTest, NotificationsFromTheSynthesizerThreadRunOnTheMainLoop) {
	make_speaking_server();
	host::RunLoop *main_loop = host::RunLoop::get_main();
	EXPECT_FALSE(ds->tts_is_speaking());
	std::shared_ptr<host::SpeechSynthesizer> synthesizer = synth();
	synthesizer->_start_thread();

	ds->tts_speak("first words", "", 50, 1.0f, 1.0f, 1);
	// The thread speaks the whole utterance, but its notices wait for the
	// main loop: the speech object has not heard of the end yet.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (synthesizer->is_speaking() && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_FALSE(synthesizer->is_speaking());
	EXPECT_TRUE(ds->tts_is_speaking());
	EXPECT_EQ(events(), (TTSLog{ "started 1" }));
	main_loop->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	EXPECT_EQ(events(), (TTSLog{ "boundary 0 1", "boundary 6 1", "ended 1" }));
	EXPECT_FALSE(ds->tts_is_speaking());

	// Many utterances while the thread delivers: each one's events stay
	// whole and in order.
	const int count = 40;
	for (int i = 0; i < count; i++) {
		ds->tts_speak("x y", "", 50, 1.0f, 1.0f, 100 + i);
		main_loop->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	}
	while (ds->tts_is_speaking() && std::chrono::steady_clock::now() < deadline) {
		main_loop->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	ASSERT_FALSE(ds->tts_is_speaking());
	synthesizer->_stop_thread();
	TTSLog expected;
	for (int i = 0; i < count; i++) {
		const std::string id = std::to_string(100 + i);
		expected.insert(expected.end(), { "started " + id, "boundary 0 " + id, "boundary 2 " + id, "ended " + id });
	}
	EXPECT_EQ(events(), expected);
}

TEST_F(TTSMacOSTest, VoicesAreListedAsDictionaries) {
	make_speaking_server();
	host::SpeechSynthesizer::_set_voices({ { "v.one", "One", "en-GB" }, { "v.two", String::utf8("Zo\xC3\xAB").utf8().get_data(), "nl-NL" } });
	const TypedArray<Dictionary> voices = ds->tts_get_voices();
	ASSERT_EQ(voices.size(), 2);
	const Dictionary second = voices[1];
	const Array keys = second.keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(String(keys[0]), "name");
	EXPECT_EQ(String(keys[1]), "id");
	EXPECT_EQ(String(keys[2]), "language");
	EXPECT_EQ(String(second["name"]), String::utf8("Zo\xC3\xAB"));
	EXPECT_EQ(String(second["id"]), "v.two");
	EXPECT_EQ(String(second["language"]), "nl-NL");
	EXPECT_EQ(String(Dictionary(voices[0])["id"]), "v.one");

	host::SpeechSynthesizer::_set_voices({});
	EXPECT_TRUE(ds->tts_get_voices().is_empty());
}

} // namespace
