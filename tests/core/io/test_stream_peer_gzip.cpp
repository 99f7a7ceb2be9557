// GZIP streams: compressed output that the gzip tool and zlib read, the
// flow control of the output ring, and the refusals of each state.

#include "core/io/stream_peer_gzip.h"
#include "core/object/class_db.h"

#include "test_utils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

std::vector<uint8_t> text(size_t p_size) {
	std::mt19937 rng(3);
	static const char *words[] = { "alpha ", "beta ", "gamma\n", "delta ", "epsilon " };
	std::vector<uint8_t> out;
	while (out.size() < p_size) {
		const char *w = words[rng() % 5];
		out.insert(out.end(), w, w + strlen(w));
	}
	out.resize(p_size);
	return out;
}

// Puts everything through the peer, draining its output as it fills.
std::vector<uint8_t> pump(StreamPeerGZIP *p_peer, const std::vector<uint8_t> &p_in, bool p_finish) {
	std::vector<uint8_t> out;
	size_t at = 0;
	auto drain = [&]() {
		std::vector<uint8_t> chunk(p_peer->get_available_bytes());
		int got = 0;
		EXPECT_EQ(p_peer->get_partial_data(chunk.data(), chunk.size(), got), OK);
		out.insert(out.end(), chunk.begin(), chunk.begin() + got);
	};
	while (at < p_in.size()) {
		int sent = 0;
		const int n = int(std::min<size_t>(p_in.size() - at, 3000));
		EXPECT_EQ(p_peer->put_partial_data(p_in.data() + at, n, sent), OK);
		at += sent;
		drain();
		if (sent == 0 && p_peer->get_available_bytes() == 0 && p_in.size() - at > 0) {
			break;
		}
	}
	if (p_finish) {
		EXPECT_EQ(p_peer->finish(), OK);
		drain();
	}
	return out;
}

struct GzipStream : ::testing::Test {
	void SetUp() override { ClassDB::register_class<StreamPeerGZIP>(); }
};

} // namespace

TEST_F(GzipStream, GzipMemberReadByTheGzipTool) {
	const std::vector<uint8_t> data = text(200000);
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ASSERT_EQ(gz->start_compression(false), OK);
	const std::vector<uint8_t> member = pump(gz.ptr(), data, true);
	ASSERT_GT(member.size(), 18u);
	EXPECT_EQ(member[0], 0x1F);
	EXPECT_EQ(member[1], 0x8B);

	if (std::system("command -v gzip >/dev/null") == 0) {
		char tmpl[] = "/tmp/orvex-gzip-XXXXXX";
		const std::string dir = mkdtemp(tmpl);
		std::ofstream(dir + "/m.gz", std::ios::binary).write(reinterpret_cast<const char *>(member.data()), member.size());
		ASSERT_EQ(std::system(("gzip -dc '" + dir + "/m.gz' > '" + dir + "/m'").c_str()), 0);
		std::ifstream f(dir + "/m", std::ios::binary);
		EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), data);
		std::system(("rm -rf '" + dir + "'").c_str());
	}

	// And back through a decompressing peer; bytes after the end are not taken.
	Ref<StreamPeerGZIP> back;
	back.instantiate();
	ASSERT_EQ(back->start_decompression(false), OK);
	EXPECT_EQ(pump(back.ptr(), member, false), data);
	ErrorCapture capture;
	const uint8_t extra[4] = { 1, 2, 3, 4 };
	EXPECT_EQ(back->put_data(extra, 4), ERR_OUT_OF_MEMORY);
}

TEST_F(GzipStream, DeflateStreamReadByZlib) {
	const std::vector<uint8_t> data = text(5000);
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ASSERT_EQ(gz->start_compression(true), OK);
	const std::vector<uint8_t> stream = pump(gz.ptr(), data, true);
	std::vector<uint8_t> out(data.size());
	uLongf out_size = out.size();
	ASSERT_EQ(uncompress(out.data(), &out_size, stream.data(), stream.size()), Z_OK);
	EXPECT_EQ(out, data);
}

TEST_F(GzipStream, StatesAndFlowControl) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ErrorCapture capture;
	uint8_t buf[16] = {};
	int n = -1;
	EXPECT_EQ(gz->put_partial_data(buf, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(gz->start_compression(false, 0), ERR_INVALID_PARAMETER);

	// A 1000-byte request gives a 1024-byte ring, never more than 1024 free.
	ASSERT_EQ(gz->start_compression(false, 1000), OK);
	EXPECT_EQ(gz->put_data(buf, 16), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(gz->put_partial_data(buf, 0, n), OK);
	EXPECT_EQ(n, 0);
	EXPECT_EQ(gz->put_partial_data(buf, -1, n), ERR_INVALID_PARAMETER);
	EXPECT_EQ(gz->start_decompression(false), ERR_ALREADY_IN_USE);
	gz->clear();

	ASSERT_EQ(gz->start_decompression(false), OK);
	EXPECT_EQ(gz->finish(), ERR_UNAVAILABLE);
	// Corrupt input fails the step.
	const uint8_t junk[8] = { 0x1F, 0x8B, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
	EXPECT_EQ(gz->put_partial_data(junk, 8, n), FAILED);

	// Reading more than there is drains what there is.
	gz->clear();
	ASSERT_EQ(gz->start_compression(false), OK);
	gz->finish();
	const int available = gz->get_available_bytes();
	ASSERT_GT(available, 0);
	std::vector<uint8_t> out(available + 5);
	EXPECT_EQ(gz->get_data(out.data(), out.size()), ERR_UNAVAILABLE);
	EXPECT_EQ(gz->get_available_bytes(), 0);
}
