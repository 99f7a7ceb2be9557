#pragma once

// Fixture for the inherited text algorithms: a GlyphTextServer answering
// from glyph arrays the test builds, with project settings for its
// constructor and error capture.

#include "core/config/project_settings.h"
#include "support/glyph_text_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

class TextAlgorithmTest : public ::testing::Test {
protected:
	ErrorCapture *errors = nullptr;
	ProjectSettings *settings = nullptr;
	Ref<GlyphTextServer> ts;
	RID shaped;

	void SetUp() override {
		errors = new ErrorCapture;
		settings = memnew(ProjectSettings);
		ts.instantiate();
		errors->clear();
	}

	void TearDown() override {
		ts.unref();
		memdelete(settings);
		delete errors;
	}

	static std::vector<int> ints(const PackedInt32Array &p_array) {
		std::vector<int> out;
		for (int i = 0; i < p_array.size(); i++) {
			out.push_back(p_array[i]);
		}
		return out;
	}

	// Glyphs of a text, one per character, 10 wide; a space is a space and a
	// soft break, a line feed a hard break, '-' a soft hyphen of no advance,
	// ',' punctuation, '~' a virtual space.
	static std::vector<Glyph> text_glyphs(const char *p_text, int p_from = 0) {
		std::vector<Glyph> out;
		for (int i = 0; p_text[i]; i++) {
			std::vector<Glyph> one = GlyphTextServer::run(1, 10.0f, {}, p_from + i);
			Glyph &g = one[0];
			switch (p_text[i]) {
				case ' ':
					g.flags |= TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_BREAK_SOFT;
					break;
				case '\n':
					g.flags |= TextServer::GRAPHEME_IS_BREAK_HARD;
					break;
				case '-':
					g.flags |= TextServer::GRAPHEME_IS_BREAK_SOFT | TextServer::GRAPHEME_IS_SOFT_HYPHEN;
					g.advance = 0.0f;
					break;
				case ',':
					g.flags |= TextServer::GRAPHEME_IS_PUNCTUATION;
					break;
				case '~':
					g.flags |= TextServer::GRAPHEME_IS_SPACE | TextServer::GRAPHEME_IS_VIRTUAL;
					break;
				default:
					break;
			}
			g.index = (unsigned char)p_text[i];
			out.push_back(g);
		}
		return out;
	}
};
