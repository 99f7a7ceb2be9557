#include "platform/macos/os_macos.h"

#include "core/crypto/crypto_core.h"
#include "platform/host/font_catalog.h"
#include "test_files.h"
#include "test_utils.h"
#include "tests/platform/platform_test_utils.h"

#include <fstream>

namespace {

class OSMacOSFontsTest : public PlatformTest {
protected:
	OS_MacOS_Headless *os = nullptr;

	void SetUp() override {
		PlatformTest::SetUp();
		os = memnew(OS_MacOS_Headless("orvex", 0, nullptr));
	}
	void TearDown() override {
		memdelete(os);
		PlatformTest::TearDown();
	}
};

TEST_F(OSMacOSFontsTest, DescriptionsCarryTheTraitTables) {
	struct Case {
		const char *name;
		int weight;
		int stretch;
		bool italic;
		const char *family;
		uint32_t path_traits;
		uint32_t text_traits;
		double weight_trait;
		double width_trait;
	};
	using D = host::FontDescription;
	const Case cases[] = {
		{ "MonoSpace", 400, 100, false, "Courier", 0, 0, 0.0, 0.0 },
		{ "sans-serif", 700, 100, false, "Helvetica", 0, D::TRAIT_BOLD, 0.4, 0.0 },
		{ "SERIF", 701, 100, true, "Times", D::TRAIT_BOLD | D::TRAIT_ITALIC, D::TRAIT_BOLD | D::TRAIT_ITALIC, 0.4, 0.0 },
		{ "fantasy", 149, 55, false, "Papyrus", D::TRAIT_CONDENSED, D::TRAIT_CONDENSED, -0.8, -0.5 },
		{ "Cursive", 150, 56, false, "Apple Chancery", D::TRAIT_CONDENSED, D::TRAIT_CONDENSED, -0.6, -0.37 },
		{ "Other", 924, 99, false, "Other", D::TRAIT_BOLD | D::TRAIT_CONDENSED, D::TRAIT_BOLD | D::TRAIT_CONDENSED, 0.62, 0.0 },
		{ "Other", 925, 101, false, "Other", D::TRAIT_BOLD | D::TRAIT_EXPANDED, D::TRAIT_BOLD | D::TRAIT_EXPANDED, 1.0, 0.0 },
		{ "Other", 449, 162, false, "Other", D::TRAIT_EXPANDED, D::TRAIT_EXPANDED, 0.0, 0.5 },
		{ "Other", 550, 137, false, "Other", D::TRAIT_EXPANDED, D::TRAIT_EXPANDED, 0.3, 0.25 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.weight) + " " + std::to_string(c.stretch));
		os->get_system_font_path(c.name, c.weight, c.stretch, c.italic);
		D d = host::FontCatalog::_get_last_description();
		EXPECT_EQ(d.family, c.family);
		EXPECT_EQ(d.symbolic_traits, c.path_traits);
		EXPECT_DOUBLE_EQ(d.weight_trait, c.weight_trait);
		EXPECT_DOUBLE_EQ(d.width_trait, c.width_trait);
		os->get_system_font_path_for_text(c.name, "a", "", "", c.weight, c.stretch, c.italic);
		d = host::FontCatalog::_get_last_description();
		EXPECT_EQ(d.symbolic_traits, c.text_traits);
	}
}

TEST_F(OSMacOSFontsTest, FontsInstalledOnThisMachine) {
	const Vector<String> families = os->get_system_fonts();
	bool has_dejavu = false;
	for (int i = 0; i < families.size(); i++) {
		EXPECT_FALSE(families[i].begins_with("."));
		EXPECT_FALSE(families[i].is_empty());
		for (int j = 0; j < i; j++) {
			EXPECT_NE(families[i], families[j]);
		}
		has_dejavu = has_dejavu || families[i] == "DejaVu Sans";
	}
	if (!has_dejavu) {
		GTEST_SKIP() << "fonts-dejavu-core is not installed";
	}
	EXPECT_EQ(to_std(os->get_system_font_path("DejaVu Sans")), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
	EXPECT_EQ(to_std(os->get_system_font_path("dejavu sans", 700)), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
	EXPECT_EQ(to_std(os->get_system_font_path("DejaVu Sans Mono")), "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
	// A family nothing provides gives no path, not a substitute.
	EXPECT_EQ(to_std(os->get_system_font_path("No Such Family 12345")), "");

	const Vector<String> for_text = os->get_system_font_path_for_text("DejaVu Sans", String::utf8("Grüße"));
	ASSERT_EQ(for_text.size(), 1);
	EXPECT_TRUE(for_text[0].begins_with("/usr/share/fonts/truetype/dejavu/DejaVuSans")) << to_std(for_text[0]);
	// Text that no installed font covers gives an empty list.
	EXPECT_TRUE(os->get_system_font_path_for_text("DejaVu Sans", String::utf8("\U0010FFFD")).is_empty());
}

TEST_F(OSMacOSFontsTest, RootCertificatesAreSinglePemLines) {
	TempDir dir;
	// Two real-looking certificates around a broken block.
	const std::string der1 = std::string("\x30\x82\x01\x0a", 4) + std::string(266, 'A');
	const std::string der2 = "\x30\x03\x02\x01\x05";
	auto b64 = [](const std::string &p_der) {
		return to_std(CryptoCore::b64_encode_str((const uint8_t *)p_der.data(), p_der.size()));
	};
	std::string body1 = b64(der1);
	std::string wrapped;
	for (size_t i = 0; i < body1.size(); i += 64) {
		wrapped += body1.substr(i, 64) + "\n";
	}
	const std::string bundle = "# comment\n-----BEGIN CERTIFICATE-----\n" + wrapped + "-----END CERTIFICATE-----\n" +
			"-----BEGIN CERTIFICATE-----\n!!!not base64!!!\n-----END CERTIFICATE-----\n" +
			"-----BEGIN CERTIFICATE-----\n" + b64(der2) + "\n-----END CERTIFICATE-----\n";
	std::ofstream(dir.file("ca.crt")) << bundle;
	host::TrustStore::_set_bundle_path(dir.file("ca.crt"));
	EXPECT_EQ(to_std(os->get_system_ca_certificates()),
			"-----BEGIN CERTIFICATE-----\n" + body1 + "\n-----END CERTIFICATE-----\n" +
					"-----BEGIN CERTIFICATE-----\n" + b64(der2) + "\n-----END CERTIFICATE-----\n");

	ErrorCapture capture;
	host::TrustStore::_set_bundle_path(dir.file("missing.crt"));
	EXPECT_EQ(to_std(os->get_system_ca_certificates()), "");
	EXPECT_EQ(count_text(capture, "Condition \"ret != noErr\" is true. Returning: \"\""), 1);
}

TEST_F(OSMacOSFontsTest, RootCertificatesOfThisMachine) {
	std::vector<std::vector<uint8_t>> anchors;
	if (host::TrustStore::copy_anchor_certificates(anchors) != host::TrustStore::STATUS_OK) {
		GTEST_SKIP() << "ca-certificates is not installed";
	}
	const String pem = os->get_system_ca_certificates();
	const Vector<String> lines = pem.split("\n", false);
	ASSERT_EQ(lines.size(), (int)anchors.size() * 3);
	for (size_t i = 0; i < anchors.size(); i++) {
		EXPECT_EQ(anchors[i][0], 0x30); // A DER sequence.
		EXPECT_EQ(to_std(lines[i * 3]), "-----BEGIN CERTIFICATE-----");
		EXPECT_EQ(to_std(lines[i * 3 + 2]), "-----END CERTIFICATE-----");
	}
}

} // namespace
