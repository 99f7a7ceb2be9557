// The abstract crypto classes: creation slots, TLS options, constant-time
// comparison, HMAC over the slot, and the routing of the crypto resource
// loader and saver. Small fake implementations record what they are asked;
// the mbedTLS implementations are tested with the module.

#include "core/crypto/crypto.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FakeKey : public CryptoKey {
	OVCLASS(FakeKey, CryptoKey);

public:
	static inline Error load_result = OK;
	static inline Error save_result = OK;
	String last_path;
	int loads = 0;
	int saves = 0;
	bool last_public_only = false;
	bool public_only = false;

	Error load(const String &p_path, bool p_public_only) override {
		loads++;
		last_path = p_path;
		last_public_only = p_public_only;
		if (load_result == OK) {
			public_only = p_public_only;
		}
		return load_result;
	}
	Error save(const String &p_path, bool p_public_only) override {
		saves++;
		last_path = p_path;
		last_public_only = p_public_only;
		return save_result;
	}
	String save_to_string(bool p_public_only) override { return ""; }
	Error load_from_string(const String &p_string_key, bool p_public_only) override { return OK; }
	bool is_public_only() const override { return public_only; }

	static CryptoKey *make(bool p_notify) { return static_cast<FakeKey *>(ClassDB::creator<FakeKey>(p_notify)); }
};

class FakeCert : public X509Certificate {
	OVCLASS(FakeCert, X509Certificate);

public:
	static inline Error load_result = OK;
	String last_path;
	int loads = 0;
	int saves = 0;

	Error load(const String &p_path) override {
		loads++;
		last_path = p_path;
		return load_result;
	}
	Error load_from_memory(const uint8_t *p_buffer, int p_len) override { return OK; }
	Error save(const String &p_path) override {
		saves++;
		last_path = p_path;
		return OK;
	}
	String save_to_string() override { return ""; }
	Error load_from_string(const String &p_string_cert) override { return OK; }

	static X509Certificate *make(bool p_notify) { return static_cast<FakeCert *>(ClassDB::creator<FakeCert>(p_notify)); }
};

// Enough of a facility for the two operations that are not virtual.
class FakeCrypto : public Crypto {
	OVCLASS(FakeCrypto, Crypto);

public:
	PackedByteArray generate_random_bytes(int p_bytes) override { return PackedByteArray(); }
	Ref<CryptoKey> generate_rsa(int p_bytes) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) override { return Ref<X509Certificate>(); }
	Vector<uint8_t> sign(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, Ref<CryptoKey> p_key) override { return Vector<uint8_t>(); }
	bool verify(HashingContext::HashType p_hash_type, const Vector<uint8_t> &p_hash, const Vector<uint8_t> &p_signature, Ref<CryptoKey> p_key) override { return false; }
	Vector<uint8_t> encrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_plaintext) override { return Vector<uint8_t>(); }
	Vector<uint8_t> decrypt(Ref<CryptoKey> p_key, const Vector<uint8_t> &p_ciphertext) override { return Vector<uint8_t>(); }
};

// An HMAC that records its calls and refuses empty updates, as the
// implementations do; its "digest" is the key length followed by the data.
class FakeHMAC : public HMACContext {
	OVCLASS(FakeHMAC, HMACContext);

public:
	static inline std::vector<std::string> *calls = nullptr;
	bool started = false;
	PackedByteArray data;

	Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override {
		calls->push_back("start");
		ERR_FAIL_COND_V_MSG(p_key.is_empty(), ERR_INVALID_PARAMETER, "Key must not be empty.");
		started = true;
		data.push_back((uint8_t)p_key.size());
		return OK;
	}
	Error update(const PackedByteArray &p_data) override {
		calls->push_back("update");
		ERR_FAIL_COND_V_MSG(p_data.is_empty(), ERR_INVALID_PARAMETER, "Src must not be empty.");
		data.append_array(p_data);
		return OK;
	}
	PackedByteArray finish() override {
		calls->push_back("finish");
		return started ? data : PackedByteArray();
	}

	static HMACContext *make(bool p_notify) { return static_cast<FakeHMAC *>(ClassDB::creator<FakeHMAC>(p_notify)); }
};

PackedByteArray text_bytes(const std::string &p_text) {
	PackedByteArray out;
	for (char c : p_text) {
		out.push_back((uint8_t)c);
	}
	return out;
}

// Empties every creation slot for the test and puts back what was there.
class CryptoSlots : public ::testing::Test {
	decltype(Crypto::create_function) crypto = nullptr;
	decltype(CryptoKey::create_function) key = nullptr;
	decltype(X509Certificate::create_function) cert = nullptr;
	decltype(HMACContext::create_function) hmac = nullptr;
	decltype(Crypto::load_default_certificates_function) certs = nullptr;

protected:
	void SetUp() override {
		ClassDB::register_custom_instance_class<Crypto>();
		ClassDB::register_custom_instance_class<CryptoKey>();
		ClassDB::register_custom_instance_class<X509Certificate>();
		ClassDB::register_custom_instance_class<HMACContext>();
		ClassDB::register_abstract_class<TLSOptions>();
		crypto = Crypto::create_function;
		key = CryptoKey::create_function;
		cert = X509Certificate::create_function;
		hmac = HMACContext::create_function;
		certs = Crypto::load_default_certificates_function;
		Crypto::create_function = nullptr;
		CryptoKey::create_function = nullptr;
		X509Certificate::create_function = nullptr;
		HMACContext::create_function = nullptr;
		Crypto::load_default_certificates_function = nullptr;
		FakeKey::load_result = OK;
		FakeKey::save_result = OK;
		FakeCert::load_result = OK;
	}
	void TearDown() override {
		Crypto::create_function = crypto;
		CryptoKey::create_function = key;
		X509Certificate::create_function = cert;
		HMACContext::create_function = hmac;
		Crypto::load_default_certificates_function = certs;
	}
};

} // namespace

TEST_F(CryptoSlots, EmptySlotsGiveNull) {
	ErrorCapture capture;
	EXPECT_EQ(Crypto::create(), nullptr);
	EXPECT_EQ(HMACContext::create(), nullptr);
	EXPECT_EQ(CryptoKey::create(), nullptr);
	EXPECT_EQ(X509Certificate::create(), nullptr);
	Crypto::load_default_certificates("/nowhere.crt"); // Does nothing.
	// Scripts go through the same creation.
	EXPECT_EQ(ClassDB::instantiate("CryptoKey"), nullptr);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Crypto is not available when the mbedtls module is disabled.",
									   "HMACContext is not available when the mbedtls module is disabled.",
							   }));
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: nullptr");

	FakeCrypto crypto;
	capture.clear();
	EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_SHA256, text_bytes("key"), text_bytes("msg")).is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "HMACContext is not available when the mbedtls module is disabled.",
									   "HMAC is not available without mbedtls module.",
							   }));
	EXPECT_EQ(capture.errors[1].error, "Condition \"ctx.is_null()\" is true. Returning: PackedByteArray()");
}

TEST_F(CryptoSlots, FilledSlotsCreateTheImplementation) {
	CryptoKey::create_function = &FakeKey::make;
	HMACContext::create_function = &FakeHMAC::make;
	static String default_path;
	Crypto::load_default_certificates_function = [](const String &p_path) { default_path = p_path; };

	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
	ASSERT_TRUE(key.is_valid());
	EXPECT_NE(Object::cast_to<FakeKey>(key.ptr()), nullptr);
	Object *scripted = ClassDB::instantiate("CryptoKey");
	ASSERT_NE(scripted, nullptr);
	EXPECT_NE(Object::cast_to<FakeKey>(scripted), nullptr);
	Ref<CryptoKey> hold = Ref<CryptoKey>(Object::cast_to<CryptoKey>(scripted));

	Crypto::load_default_certificates("/etc/bundle.crt");
	EXPECT_EQ(default_path, "/etc/bundle.crt");
}

TEST_F(CryptoSlots, HmacDigestCallsTheContextAndAllowsAnEmptyMessage) {
	std::vector<std::string> calls;
	FakeHMAC::calls = &calls;
	HMACContext::create_function = &FakeHMAC::make;
	FakeCrypto crypto;

	PackedByteArray digest = crypto.hmac_digest(HashingContext::HASH_SHA256, text_bytes("key"), text_bytes("msg"));
	EXPECT_EQ(digest, text_bytes("\x03msg"));
	EXPECT_EQ(calls, (std::vector<std::string>{ "start", "update", "finish" }));

	// The HMAC of an empty message is that of a started, finished context.
	calls.clear();
	ErrorCapture capture;
	digest = crypto.hmac_digest(HashingContext::HASH_SHA256, text_bytes("key"), PackedByteArray());
	EXPECT_EQ(digest, text_bytes("\x03"));
	EXPECT_EQ(calls, (std::vector<std::string>{ "start", "finish" }));
	EXPECT_TRUE(capture.errors.empty());

	// The context's refusal of an empty key ends the digest.
	digest = crypto.hmac_digest(HashingContext::HASH_SHA256, PackedByteArray(), text_bytes("msg"));
	EXPECT_TRUE(digest.is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Key must not be empty.", "Condition \"err != OK\" is true. Returning: PackedByteArray()" }));
	FakeHMAC::calls = nullptr;
}

TEST(Crypto, ConstantTimeCompare) {
	FakeCrypto crypto;
	struct Case {
		std::string a;
		std::string b;
		bool equal;
	} cases[] = {
		{ "", "", true },
		{ "abc", "abcd", false },
		{ "abcd", "abc", false },
		{ "abcd", "abcd", true },
		{ "abcd", "abce", false },
		{ "xbcd", "abcd", false },
		{ std::string("\0\0", 2), std::string("\0\0", 2), true },
		{ std::string("\0\x80", 2), std::string("\0\0", 2), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(crypto.constant_time_compare(text_bytes(c.a), text_bytes(c.b)), c.equal) << c.a << " / " << c.b;
	}
}

TEST_F(CryptoSlots, TLSOptionsConstructors) {
	Ref<X509Certificate> chain = Ref<X509Certificate>(FakeCert::make(true));
	Ref<X509Certificate> own = Ref<X509Certificate>(FakeCert::make(true));
	Ref<CryptoKey> key = Ref<CryptoKey>(FakeKey::make(true));

	Ref<TLSOptions> client = TLSOptions::client();
	EXPECT_FALSE(client->is_server());
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
	EXPECT_EQ(client->get_common_name_override(), "");

	client = TLSOptions::client(chain, "example.org");
	EXPECT_EQ(client->get_trusted_ca_chain(), chain);
	EXPECT_EQ(client->get_common_name_override(), "example.org");
	EXPECT_TRUE(client->get_own_certificate().is_null());
	EXPECT_TRUE(client->get_private_key().is_null());

	Ref<TLSOptions> unsafe = TLSOptions::client_unsafe();
	EXPECT_TRUE(unsafe->is_unsafe_client());
	EXPECT_FALSE(unsafe->is_server());
	EXPECT_TRUE(unsafe->get_trusted_ca_chain().is_null());
	EXPECT_EQ(TLSOptions::client_unsafe(chain)->get_trusted_ca_chain(), chain);

	Ref<TLSOptions> server = TLSOptions::server(key, own);
	EXPECT_TRUE(server->is_server());
	EXPECT_FALSE(server->is_unsafe_client());
	EXPECT_EQ(server->get_private_key(), key);
	EXPECT_EQ(server->get_own_certificate(), own);
	EXPECT_TRUE(server->get_trusted_ca_chain().is_null());

	// Nothing is validated: null references are kept.
	server = TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>());
	EXPECT_TRUE(server->is_server());
	EXPECT_TRUE(server->get_private_key().is_null());

	// Scripts reach the static constructors with their default arguments, but
	// cannot create the class directly.
	MethodBind *bind = ClassDB::get_method("TLSOptions", "client");
	ASSERT_NE(bind, nullptr);
	Callable::CallError ce;
	Variant made = bind->call(nullptr, nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	TLSOptions *opts = Object::cast_to<TLSOptions>(made.get_validated_object());
	ASSERT_NE(opts, nullptr);
	EXPECT_FALSE(opts->is_server());
	EXPECT_FALSE(opts->is_unsafe_client());
	EXPECT_TRUE(opts->get_trusted_ca_chain().is_null());
	EXPECT_FALSE(ClassDB::can_instantiate("TLSOptions"));
}

TEST_F(CryptoSlots, LoaderRoutesByExtension) {
	CryptoKey::create_function = &FakeKey::make;
	X509Certificate::create_function = &FakeCert::make;
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();

	struct Case {
		const char *path;
		const char *type;
		bool cert;
		bool public_only;
	} cases[] = {
		{ "/keys/a.crt", "X509Certificate", true, false },
		{ "/keys/a.CRT", "X509Certificate", true, false },
		{ "/keys/a.key", "CryptoKey", false, false },
		{ "/keys/a.pub", "CryptoKey", false, true },
		{ "/keys/a.Pub", "CryptoKey", false, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(loader->get_resource_type(c.path), c.type) << c.path;
		Error err = ERR_BUG;
		Ref<Resource> res = loader->load(c.path, c.path, &err);
		ASSERT_TRUE(res.is_valid()) << c.path;
		EXPECT_EQ(err, OK);
		if (c.cert) {
			FakeCert *cert = Object::cast_to<FakeCert>(res.ptr());
			ASSERT_NE(cert, nullptr) << c.path;
			EXPECT_EQ(cert->last_path, c.path);
			EXPECT_EQ(cert->loads, 1);
		} else {
			FakeKey *key = Object::cast_to<FakeKey>(res.ptr());
			ASSERT_NE(key, nullptr) << c.path;
			EXPECT_EQ(key->last_path, c.path);
			EXPECT_EQ(key->last_public_only, c.public_only) << c.path;
		}
		EXPECT_TRUE(loader->recognize_path(c.path)) << c.path;
	}

	EXPECT_EQ(loader->get_resource_type("/keys/a.pem"), "");
	EXPECT_EQ(loader->get_resource_type("/keys/crt"), "");
	EXPECT_FALSE(loader->recognize_path("/keys/a.pem"));
	Error err = OK;
	EXPECT_TRUE(loader->load("/keys/a.pem", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	std::vector<std::string> listed;
	for (const String &e : extensions) {
		listed.push_back(to_std(e));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "crt", "key", "pub" }));

	EXPECT_TRUE(loader->handles_type("X509Certificate"));
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("CryptoKeyMbedTLS"));
	// With a type hint, only the types the loader handles.
	EXPECT_TRUE(loader->recognize_path("/keys/a.key", "CryptoKey"));
	EXPECT_FALSE(loader->recognize_path("/keys/a.key", "Texture2D"));
}

TEST_F(CryptoSlots, LoaderReportsFailedLoads) {
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	ErrorCapture capture;

	// No implementation: null and no report of the loader's own.
	Error err = OK;
	EXPECT_TRUE(loader->load("/keys/a.key", "", &err).is_null());
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_TRUE(loader->load("/keys/a.crt", "", nullptr).is_null());
	EXPECT_TRUE(capture.errors.empty());

	// A file the implementation cannot read is a failed load, not an empty object.
	CryptoKey::create_function = &FakeKey::make;
	X509Certificate::create_function = &FakeCert::make;
	FakeKey::load_result = FAILED;
	FakeCert::load_result = ERR_INVALID_PARAMETER;
	EXPECT_TRUE(loader->load("/keys/a.key", "", &err).is_null());
	EXPECT_EQ(err, FAILED);
	EXPECT_TRUE(loader->load("/keys/a.crt", "", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
}

TEST_F(CryptoSlots, SaverRoutesByTypeAndExtension) {
	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<FakeKey> private_key = Ref<FakeKey>(Object::cast_to<FakeKey>(FakeKey::make(true)));
	Ref<FakeKey> public_key = Ref<FakeKey>(Object::cast_to<FakeKey>(FakeKey::make(true)));
	public_key->public_only = true;
	Ref<FakeCert> cert = Ref<FakeCert>(Object::cast_to<FakeCert>(FakeCert::make(true)));
	Ref<Resource> other;
	other.instantiate();

	auto listed = [&](const Ref<Resource> &p_res) {
		List<String> extensions;
		saver->get_recognized_extensions(p_res, &extensions);
		std::vector<std::string> out;
		for (const String &e : extensions) {
			out.push_back(to_std(e));
		}
		return out;
	};
	EXPECT_EQ(listed(cert), (std::vector<std::string>{ "crt" }));
	EXPECT_EQ(listed(private_key), (std::vector<std::string>{ "key", "pub" }));
	EXPECT_EQ(listed(public_key), (std::vector<std::string>{ "pub" }));
	EXPECT_TRUE(listed(other).empty());
	EXPECT_TRUE(listed(Ref<Resource>()).empty());

	EXPECT_TRUE(saver->recognize(cert));
	EXPECT_TRUE(saver->recognize(private_key));
	EXPECT_FALSE(saver->recognize(other));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));
	EXPECT_TRUE(saver->recognize_path(private_key, "/keys/a.KEY"));
	EXPECT_FALSE(saver->recognize_path(public_key, "/keys/a.key"));

	// The public-only flag follows the extension, not the key.
	struct Case {
		const char *path;
		bool public_only;
	} cases[] = {
		{ "/keys/a.key", false },
		{ "/keys/a.pub", true },
		{ "/keys/a.PUB", true },
		{ "/keys/a.txt", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(saver->save(private_key, c.path), OK) << c.path;
		EXPECT_EQ(private_key->last_path, c.path);
		EXPECT_EQ(private_key->last_public_only, c.public_only) << c.path;
	}
	EXPECT_EQ(saver->save(cert, "/keys/a.crt"), OK);
	EXPECT_EQ(cert->saves, 1);

	ErrorCapture capture;
	EXPECT_EQ(saver->save(other, "/keys/a.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(saver->save(Ref<Resource>(), "/keys/a.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Method/function failed. Returning: ERR_INVALID_PARAMETER", "Method/function failed. Returning: ERR_INVALID_PARAMETER" }));

	capture.clear();
	FakeKey::save_result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(saver->save(private_key, "/keys/b.key"), ERR_FILE_CANT_WRITE);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.errors[0].message, "Cannot save Crypto resource to file '/keys/b.key'.");
}

TEST(ResourceFormatLoader, DefaultsWithoutOverrides) {
	ClassDB::register_class<ResourceFormatLoader>();
	Ref<ResourceFormatLoader> loader;
	loader.instantiate();
	ErrorCapture capture;

	Error err = ERR_BUG;
	EXPECT_TRUE(loader->load("/a.res", "", &err).is_null());
	EXPECT_EQ(err, ERR_BUG); // Not written.
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Required virtual method ResourceFormatLoader::_load must be overridden before calling.");
	EXPECT_EQ(capture.errors[0].function, "_ovvirtual__load_call");
	EXPECT_EQ(capture.errors[0].file, "core/io/resource_loader.h");
	loader->load("/a.res"); // Reported once per process.
	EXPECT_EQ(capture.errors.size(), 1u);

	EXPECT_EQ(loader->get_resource_type("/a.res"), "");
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->recognize_path("/a.res"));
	HashSet<StringName> classes;
	loader->get_classes_used("/a.res", &classes);
	EXPECT_EQ(classes.size(), 0u);
	EXPECT_EQ(loader->rename_dependencies("/a.res", HashMap<String, String>()), OK);
	EXPECT_FALSE(loader->has_custom_uid_support());
	EXPECT_EQ(loader->get_resource_uid("/a.res"), -1);
	EXPECT_TRUE(loader->is_import_valid("/a.res"));
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceFormatLoader", "CACHE_MODE_REPLACE_DEEP"), 4);

	Ref<ResourceFormatSaver> saver;
	saver.instantiate();
	Ref<Resource> res;
	res.instantiate();
	EXPECT_EQ(saver->save(res, "/a.res"), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(saver->set_uid("/a.res", 5), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(saver->recognize(res));
	EXPECT_FALSE(saver->recognize_path(res, "/a.res"));
}

TEST(ResourceFormatLoader, ScriptOverridesComeFirst) {
	ClassDB::register_class<ResourceFormatLoader>();
	TestScriptLanguageScope scope;
	Ref<TestScript> script = scope.new_script();
	static Variant load_answer;
	script->add_method("_load", 4, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant { return load_answer; });
	script->add_method("_get_recognized_extensions", 0, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant {
		PackedStringArray exts;
		exts.push_back("png");
		exts.push_back(".ovres");
		return exts;
	});
	script->add_method("_get_resource_uid", 1, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant { return -1; });

	Ref<ResourceFormatLoader> loader;
	loader.instantiate();
	loader->set_script(Variant(script.ptr()));
	ASSERT_NE(loader->get_script_instance(), nullptr);

	Error err = OK;
	load_answer = 7;
	EXPECT_TRUE(loader->load("/a.png", "", &err).is_null());
	EXPECT_EQ(err, (Error)7);

	Ref<Resource> made;
	made.instantiate();
	load_answer = Variant(made.ptr());
	EXPECT_EQ(loader->load("/a.png", "", &err), made);
	EXPECT_EQ(err, OK);
	load_answer = "text";
	err = ERR_BUG;
	EXPECT_TRUE(loader->load("/a.png", "", &err).is_null());
	EXPECT_EQ(err, OK);
	load_answer = Variant();

	struct Case {
		const char *path;
		bool recognized;
	} cases[] = {
		{ "/icons/Icon.PNG", true },
		{ "/icons/png", false },
		{ "/icons/xpng", false },
		{ "/a.OVRES", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(loader->recognize_path(c.path), c.recognized) << c.path;
	}
	EXPECT_TRUE(loader->has_custom_uid_support());
	EXPECT_EQ(loader->get_resource_uid("/a.png"), -1);
}
