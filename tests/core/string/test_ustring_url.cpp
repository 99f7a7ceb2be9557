// Splitting URLs into scheme, host, port, path and fragment.

#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
	const char *url;
	Error error;
	const char *scheme;
	const char *host;
	int port;
	const char *path;
	const char *fragment;
};

const UrlCase url_cases[] = {
	{ "WS://MyHost:8080/a/b?q#frag", OK, "ws://", "myhost", 8080, "/a/b?q", "frag" },
	{ "myhost", OK, "", "myhost", 0, "", "" },
	{ "ws://[::1]:9000/x", OK, "ws://", "::1", 9000, "/x", "" },
	{ "ws://[::1", ERR_INVALID_PARAMETER, "ws://", "", 0, "", "" },
	{ "ws://[::1]junk", OK, "ws://", "::1", 0, "", "" },
	{ "ws://user@myhost/", OK, "ws://", "myhost", 0, "/", "" },
	{ "ws://a:b:c", ERR_INVALID_PARAMETER, "ws://", "", 0, "", "" },
	{ "ws://myhost:0", ERR_INVALID_PARAMETER, "ws://", "myhost", 0, "", "" },
	{ "ws://myhost:65536", ERR_INVALID_PARAMETER, "ws://", "myhost", 65536, "", "" },
	{ "ws://myhost:65535", OK, "ws://", "myhost", 65535, "", "" },
	{ "ws://myhost:", ERR_INVALID_PARAMETER, "ws://", "myhost", 0, "", "" },
	{ "ws://myhost:x1", ERR_INVALID_PARAMETER, "ws://", "myhost", 0, "", "" },
	{ "ws://", ERR_INVALID_PARAMETER, "ws://", "", 0, "", "" },
	{ "h t://x", ERR_INVALID_PARAMETER, "", "h t", 0, "//x", "" },
	{ "git+ssh.x-y://Host", OK, "git+ssh.x-y://", "host", 0, "", "" },
	{ "http://host/p#a/b#c", OK, "http://", "host", 0, "/p", "a/b#c" },
	// A query straight after the host ends the host; the path is the root.
	{ "ws://myhost?x=1", OK, "ws://", "myhost", 0, "/?x=1", "" },
	{ "ws://myhost:81?x=1#f", OK, "ws://", "myhost", 81, "/?x=1", "f" },
	{ "ws://myhost/a?x=/b", OK, "ws://", "myhost", 0, "/a?x=/b", "" },
	// User information ends at the last "@" of the authority, never in the query.
	{ "ws://us@er:pw@myhost:99/p", OK, "ws://", "myhost", 99, "/p", "" },
	{ "ws://myhost?to=a@evil", OK, "ws://", "myhost", 0, "/?to=a@evil", "" },
	{ "ws://myhost/p@evil", OK, "ws://", "myhost", 0, "/p@evil", "" },
	// A port that only fits after narrowing to 32 bits is still out of range.
	{ "ws://myhost:4294967376", ERR_INVALID_PARAMETER, "ws://", "myhost", INT32_MAX, "", "" },
	{ "ws://myhost:-80", ERR_INVALID_PARAMETER, "ws://", "myhost", -80, "", "" },
};

TEST(StringParseUrl, Table) {
	for (const UrlCase &c : url_cases) {
		String scheme = "stale";
		String host = "stale";
		String path = "stale";
		String fragment = "stale";
		int port = -1;
		const Error err = String(c.url).parse_url(scheme, host, port, path, fragment);
		SCOPED_TRACE(c.url);
		EXPECT_EQ(err, c.error);
		EXPECT_EQ(to_std(scheme), c.scheme);
		EXPECT_EQ(to_std(host), c.host);
		EXPECT_EQ(port, c.port);
		EXPECT_EQ(to_std(path), c.path);
		EXPECT_EQ(to_std(fragment), c.fragment);
	}
}

} // namespace
