// Build facts answered by Engine: the version, the architecture, the credits
// and the licences of the components built into the program. The tables are
// data of this tree: the components are the libraries and data the engine
// links or embeds.

#include "core/config/engine.h"

#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/version.h"

#include <iterator>

namespace {

// One part of a component: files under one licence with their notices.
struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	const char *const *copyright_statements;
	int32_t file_count;
	int32_t copyright_count;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int32_t part_count;
};

/* Authors and donors: null-terminated lists of UTF-8 names. */

const char *const AUTHORS_LEAD_DEVELOPERS[] = { nullptr };
const char *const AUTHORS_PROJECT_MANAGERS[] = { nullptr };
const char *const AUTHORS_FOUNDERS[] = { nullptr };
const char *const AUTHORS_DEVELOPERS[] = { "Orvex contributors", nullptr };

const char *const DONORS_PATRONS[] = { nullptr };
const char *const DONORS_SPONSORS_PLATINUM[] = { nullptr };
const char *const DONORS_SPONSORS_GOLD[] = { nullptr };
const char *const DONORS_SPONSORS_SILVER[] = { nullptr };
const char *const DONORS_MEMBERS_DIAMOND[] = { nullptr };
const char *const DONORS_MEMBERS_TITANIUM[] = { nullptr };
const char *const DONORS_MEMBERS_PLATINUM[] = { nullptr };
const char *const DONORS_MEMBERS_GOLD[] = { nullptr };

/* Components: UTF-8 strings. */

#define COPYRIGHT_PART(m_license, m_files, m_copyright) \
	{ m_license, m_files, m_copyright, (int32_t)std::size(m_files), (int32_t)std::size(m_copyright) }
#define COMPONENT(m_name, m_parts) \
	{ m_name, m_parts, (int32_t)std::size(m_parts) }

const char *const ENGINE_FILES[] = { "*" };
const char *const ENGINE_COPYRIGHT[] = { "2026-present, Orvex contributors." };
const ComponentCopyrightPart ENGINE_PARTS[] = { COPYRIGHT_PART("Expat", ENGINE_FILES, ENGINE_COPYRIGHT) };

const char *const BROTLI_FILES[] = { "core/io/compression.cpp" };
const char *const BROTLI_COPYRIGHT[] = { "2009, 2010, 2013-2016 by the Brotli Authors." };
const ComponentCopyrightPart BROTLI_PARTS[] = { COPYRIGHT_PART("Expat", BROTLI_FILES, BROTLI_COPYRIGHT) };

const char *const CLIPPER_FILES[] = { "core/math/clipper_adaptor.cpp", "core/math/clipper_adaptor.h" };
const char *const CLIPPER_COPYRIGHT[] = { "2010-2013, Angus Johnson" };
const ComponentCopyrightPart CLIPPER_PARTS[] = { COPYRIGHT_PART("BSL-1.0", CLIPPER_FILES, CLIPPER_COPYRIGHT) };

const char *const MBEDTLS_FILES[] = { "core/crypto/mbedtls_compat.h", "modules/mbedtls/" };
const char *const MBEDTLS_COPYRIGHT[] = { "The Mbed TLS Contributors" };
const ComponentCopyrightPart MBEDTLS_PARTS[] = { COPYRIGHT_PART("Apache-2.0", MBEDTLS_FILES, MBEDTLS_COPYRIGHT) };

const char *const SMAZ_FILES[] = { "core/string/smaz.cpp" };
const char *const SMAZ_COPYRIGHT[] = { "2006-2009, Salvatore Sanfilippo" };
const ComponentCopyrightPart SMAZ_PARTS[] = { COPYRIGHT_PART("BSD-3-clause", SMAZ_FILES, SMAZ_COPYRIGHT) };

const char *const UNICODE_FILES[] = { "core/string/char_tables.gen.inc" };
const char *const UNICODE_COPYRIGHT[] = { "1991-2024, Unicode, Inc." };
const ComponentCopyrightPart UNICODE_PARTS[] = { COPYRIGHT_PART("Unicode-3.0", UNICODE_FILES, UNICODE_COPYRIGHT) };

const char *const ZLIB_FILES[] = { "core/io/compression.cpp" };
const char *const ZLIB_COPYRIGHT[] = { "1995-2013, Jean-loup Gailly and Mark Adler" };
const ComponentCopyrightPart ZLIB_PARTS[] = { COPYRIGHT_PART("Zlib", ZLIB_FILES, ZLIB_COPYRIGHT) };

const char *const ZSTD_FILES[] = { "core/io/compression.cpp" };
const char *const ZSTD_COPYRIGHT[] = { "Meta Platforms, Inc. and affiliates." };
const ComponentCopyrightPart ZSTD_PARTS[] = { COPYRIGHT_PART("BSD-3-clause", ZSTD_FILES, ZSTD_COPYRIGHT) };

const ComponentCopyright COPYRIGHT_INFO[] = {
	COMPONENT("Orvex Engine", ENGINE_PARTS),
	COMPONENT("Brotli", BROTLI_PARTS),
	COMPONENT("Clipper", CLIPPER_PARTS),
	COMPONENT("Mbed TLS", MBEDTLS_PARTS),
	COMPONENT("Smaz", SMAZ_PARTS),
	COMPONENT("Unicode Character Database", UNICODE_PARTS),
	COMPONENT("zlib", ZLIB_PARTS),
	COMPONENT("Zstandard", ZSTD_PARTS),
};

#undef COMPONENT
#undef COPYRIGHT_PART

/* Licences: 8-bit texts, read byte for byte. */

const char *const LICENSE_NAMES[] = {
	"Apache-2.0",
	"BSD-3-clause",
	"BSL-1.0",
	"Expat",
	"Unicode-3.0",
	"Zlib",
};

// The Expat (MIT) terms, which both the engine and several components use.
#define EXPAT_LICENSE_BODY \
	"Permission is hereby granted, free of charge, to any person obtaining a copy\n" \
	"of this software and associated documentation files (the \"Software\"), to deal\n" \
	"in the Software without restriction, including without limitation the rights\n" \
	"to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n" \
	"copies of the Software, and to permit persons to whom the Software is\n" \
	"furnished to do so, subject to the following conditions:\n" \
	"\n" \
	"The above copyright notice and this permission notice shall be included in\n" \
	"all copies or substantial portions of the Software.\n" \
	"\n" \
	"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n" \
	"IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n" \
	"FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE\n" \
	"AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n" \
	"LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n" \
	"OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN\n" \
	"THE SOFTWARE."

const char *const LICENSE_BODIES[] = {
	// Apache-2.0
		"                                 Apache License\n"
		"                           Version 2.0, January 2004\n"
		"                        http://www.apache.org/licenses/\n"
		"\n"
		"   TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION\n"
		"\n"
		"   1. Definitions.\n"
		"\n"
		"      \"License\" shall mean the terms and conditions for use, reproduction,\n"
		"      and distribution as defined by Sections 1 through 9 of this document.\n"
		"\n"
		"      \"Licensor\" shall mean the copyright owner or entity authorized by\n"
		"      the copyright owner that is granting the License.\n"
		"\n"
		"      \"Legal Entity\" shall mean the union of the acting entity and all\n"
		"      other entities that control, are controlled by, or are under common\n"
		"      control with that entity. For the purposes of this definition,\n"
		"      \"control\" means (i) the power, direct or indirect, to cause the\n"
		"      direction or management of such entity, whether by contract or\n"
		"      otherwise, or (ii) ownership of fifty percent (50%) or more of the\n"
		"      outstanding shares, or (iii) beneficial ownership of such entity.\n"
		"\n"
		"      \"You\" (or \"Your\") shall mean an individual or Legal Entity\n"
		"      exercising permissions granted by this License.\n"
		"\n"
		"      \"Source\" form shall mean the preferred form for making modifications,\n"
		"      including but not limited to software source code, documentation\n"
		"      source, and configuration files.\n"
		"\n"
		"      \"Object\" form shall mean any form resulting from mechanical\n"
		"      transformation or translation of a Source form, including but\n"
		"      not limited to compiled object code, generated documentation,\n"
		"      and conversions to other media types.\n"
		"\n"
		"      \"Work\" shall mean the work of authorship, whether in Source or\n"
		"      Object form, made available under the License, as indicated by a\n"
		"      copyright notice that is included in or attached to the work\n"
		"      (an example is provided in the Appendix below).\n"
		"\n"
		"      \"Derivative Works\" shall mean any work, whether in Source or Object\n"
		"      form, that is based on (or derived from) the Work and for which the\n"
		"      editorial revisions, annotations, elaborations, or other modifications\n"
		"      represent, as a whole, an original work of authorship. For the purposes\n"
		"      of this License, Derivative Works shall not include works that remain\n"
		"      separable from, or merely link (or bind by name) to the interfaces of,\n"
		"      the Work and Derivative Works thereof.\n"
		"\n"
		"      \"Contribution\" shall mean any work of authorship, including\n"
		"      the original version of the Work and any modifications or additions\n"
		"      to that Work or Derivative Works thereof, that is intentionally\n"
		"      submitted to Licensor for inclusion in the Work by the copyright owner\n"
		"      or by an individual or Legal Entity authorized to submit on behalf of\n"
		"      the copyright owner. For the purposes of this definition, \"submitted\"\n"
		"      means any form of electronic, verbal, or written communication sent\n"
		"      to the Licensor or its representatives, including but not limited to\n"
		"      communication on electronic mailing lists, source code control systems,\n"
		"      and issue tracking systems that are managed by, or on behalf of, the\n"
		"      Licensor for the purpose of discussing and improving the Work, but\n"
		"      excluding communication that is conspicuously marked or otherwise\n"
		"      designated in writing by the copyright owner as \"Not a Contribution.\"\n"
		"\n"
		"      \"Contributor\" shall mean Licensor and any individual or Legal Entity\n"
		"      on behalf of whom a Contribution has been received by Licensor and\n"
		"      subsequently incorporated within the Work.\n"
		"\n"
		"   2. Grant of Copyright License. Subject to the terms and conditions of\n"
		"      this License, each Contributor hereby grants to You a perpetual,\n"
		"      worldwide, non-exclusive, no-charge, royalty-free, irrevocable\n"
		"      copyright license to reproduce, prepare Derivative Works of,\n"
		"      publicly display, publicly perform, sublicense, and distribute the\n"
		"      Work and such Derivative Works in Source or Object form.\n"
		"\n"
		"   3. Grant of Patent License. Subject to the terms and conditions of\n"
		"      this License, each Contributor hereby grants to You a perpetual,\n"
		"      worldwide, non-exclusive, no-charge, royalty-free, irrevocable\n"
		"      (except as stated in this section) patent license to make, have made,\n"
		"      use, offer to sell, sell, import, and otherwise transfer the Work,\n"
		"      where such license applies only to those patent claims licensable\n"
		"      by such Contributor that are necessarily infringed by their\n"
		"      Contribution(s) alone or by combination of their Contribution(s)\n"
		"      with the Work to which such Contribution(s) was submitted. If You\n"
		"      institute patent litigation against any entity (including a\n"
		"      cross-claim or counterclaim in a lawsuit) alleging that the Work\n"
		"      or a Contribution incorporated within the Work constitutes direct\n"
		"      or contributory patent infringement, then any patent licenses\n"
		"      granted to You under this License for that Work shall terminate\n"
		"      as of the date such litigation is filed.\n"
		"\n"
		"   4. Redistribution. You may reproduce and distribute copies of the\n"
		"      Work or Derivative Works thereof in any medium, with or without\n"
		"      modifications, and in Source or Object form, provided that You\n"
		"      meet the following conditions:\n"
		"\n"
		"      (a) You must give any other recipients of the Work or\n"
		"          Derivative Works a copy of this License; and\n"
		"\n"
		"      (b) You must cause any modified files to carry prominent notices\n"
		"          stating that You changed the files; and\n"
		"\n"
		"      (c) You must retain, in the Source form of any Derivative Works\n"
		"          that You distribute, all copyright, patent, trademark, and\n"
		"          attribution notices from the Source form of the Work,\n"
		"          excluding those notices that do not pertain to any part of\n"
		"          the Derivative Works; and\n"
		"\n"
		"      (d) If the Work includes a \"NOTICE\" text file as part of its\n"
		"          distribution, then any Derivative Works that You distribute must\n"
		"          include a readable copy of the attribution notices contained\n"
		"          within such NOTICE file, excluding those notices that do not\n"
		"          pertain to any part of the Derivative Works, in at least one\n"
		"          of the following places: within a NOTICE text file distributed\n"
		"          as part of the Derivative Works; within the Source form or\n"
		"          documentation, if provided along with the Derivative Works; or,\n"
		"          within a display generated by the Derivative Works, if and\n"
		"          wherever such third-party notices normally appear. The contents\n"
		"          of the NOTICE file are for informational purposes only and\n"
		"          do not modify the License. You may add Your own attribution\n"
		"          notices within Derivative Works that You distribute, alongside\n"
		"          or as an addendum to the NOTICE text from the Work, provided\n"
		"          that such additional attribution notices cannot be construed\n"
		"          as modifying the License.\n"
		"\n"
		"      You may add Your own copyright statement to Your modifications and\n"
		"      may provide additional or different license terms and conditions\n"
		"      for use, reproduction, or distribution of Your modifications, or\n"
		"      for any such Derivative Works as a whole, provided Your use,\n"
		"      reproduction, and distribution of the Work otherwise complies with\n"
		"      the conditions stated in this License.\n"
		"\n"
		"   5. Submission of Contributions. Unless You explicitly state otherwise,\n"
		"      any Contribution intentionally submitted for inclusion in the Work\n"
		"      by You to the Licensor shall be under the terms and conditions of\n"
		"      this License, without any additional terms or conditions.\n"
		"      Notwithstanding the above, nothing herein shall supersede or modify\n"
		"      the terms of any separate license agreement you may have executed\n"
		"      with Licensor regarding such Contributions.\n"
		"\n"
		"   6. Trademarks. This License does not grant permission to use the trade\n"
		"      names, trademarks, service marks, or product names of the Licensor,\n"
		"      except as required for reasonable and customary use in describing the\n"
		"      origin of the Work and reproducing the content of the NOTICE file.\n"
		"\n"
		"   7. Disclaimer of Warranty. Unless required by applicable law or\n"
		"      agreed to in writing, Licensor provides the Work (and each\n"
		"      Contributor provides its Contributions) on an \"AS IS\" BASIS,\n"
		"      WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or\n"
		"      implied, including, without limitation, any warranties or conditions\n"
		"      of TITLE, NON-INFRINGEMENT, MERCHANTABILITY, or FITNESS FOR A\n"
		"      PARTICULAR PURPOSE. You are solely responsible for determining the\n"
		"      appropriateness of using or redistributing the Work and assume any\n"
		"      risks associated with Your exercise of permissions under this License.\n"
		"\n"
		"   8. Limitation of Liability. In no event and under no legal theory,\n"
		"      whether in tort (including negligence), contract, or otherwise,\n"
		"      unless required by applicable law (such as deliberate and grossly\n"
		"      negligent acts) or agreed to in writing, shall any Contributor be\n"
		"      liable to You for damages, including any direct, indirect, special,\n"
		"      incidental, or consequential damages of any character arising as a\n"
		"      result of this License or out of the use or inability to use the\n"
		"      Work (including but not limited to damages for loss of goodwill,\n"
		"      work stoppage, computer failure or malfunction, or any and all\n"
		"      other commercial damages or losses), even if such Contributor\n"
		"      has been advised of the possibility of such damages.\n"
		"\n"
		"   9. Accepting Warranty or Additional Liability. While redistributing\n"
		"      the Work or Derivative Works thereof, You may choose to offer,\n"
		"      and charge a fee for, acceptance of support, warranty, indemnity,\n"
		"      or other liability obligations and/or rights consistent with this\n"
		"      License. However, in accepting such obligations, You may act only\n"
		"      on Your own behalf and on Your sole responsibility, not on behalf\n"
		"      of any other Contributor, and only if You agree to indemnify,\n"
		"      defend, and hold each Contributor harmless for any liability\n"
		"      incurred by, or claims asserted against, such Contributor by reason\n"
		"      of your accepting any such warranty or additional liability.\n"
		"\n"
		"   END OF TERMS AND CONDITIONS\n"
		"\n"
		"   APPENDIX: How to apply the Apache License to your work.\n"
		"\n"
		"      To apply the Apache License to your work, attach the following\n"
		"      boilerplate notice, with the fields enclosed by brackets \"[]\"\n"
		"      replaced with your own identifying information. (Don't include\n"
		"      the brackets!)  The text should be enclosed in the appropriate\n"
		"      comment syntax for the file format. We also recommend that a\n"
		"      file or class name and description of purpose be included on the\n"
		"      same \"printed page\" as the copyright notice for easier\n"
		"      identification within third-party archives.\n"
		"\n"
		"   Copyright [yyyy] [name of copyright owner]\n"
		"\n"
		"   Licensed under the Apache License, Version 2.0 (the \"License\");\n"
		"   you may not use this file except in compliance with the License.\n"
		"   You may obtain a copy of the License at\n"
		"\n"
		"       http://www.apache.org/licenses/LICENSE-2.0\n"
		"\n"
		"   Unless required by applicable law or agreed to in writing, software\n"
		"   distributed under the License is distributed on an \"AS IS\" BASIS,\n"
		"   WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.\n"
		"   See the License for the specific language governing permissions and\n"
		"   limitations under the License.",
	// BSD-3-clause
		"Redistribution and use in source and binary forms, with or without\n"
		"modification, are permitted provided that the following conditions are met:\n"
		"\n"
		"1. Redistributions of source code must retain the above copyright notice,\n"
		"   this list of conditions and the following disclaimer.\n"
		"\n"
		"2. Redistributions in binary form must reproduce the above copyright notice,\n"
		"   this list of conditions and the following disclaimer in the documentation\n"
		"   and/or other materials provided with the distribution.\n"
		"\n"
		"3. Neither the name of the copyright holder nor the names of its\n"
		"   contributors may be used to endorse or promote products derived from\n"
		"   this software without specific prior written permission.\n"
		"\n"
		"THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\"\n"
		"AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE\n"
		"IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE\n"
		"ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE\n"
		"LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR\n"
		"CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF\n"
		"SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS\n"
		"INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN\n"
		"CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)\n"
		"ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE\n"
		"POSSIBILITY OF SUCH DAMAGE.",
	// BSL-1.0
		"Boost Software License - Version 1.0 - August 17th, 2003\n"
		"\n"
		"Permission is hereby granted, free of charge, to any person or organization\n"
		"obtaining a copy of the software and accompanying documentation covered by\n"
		"this license (the \"Software\") to use, reproduce, display, distribute,\n"
		"execute, and transmit the Software, and to prepare derivative works of the\n"
		"Software, and to permit third-parties to whom the Software is furnished to\n"
		"do so, all subject to the following:\n"
		"\n"
		"The copyright notices in the Software and this entire statement, including\n"
		"the above license grant, this restriction and the following disclaimer,\n"
		"must be included in all copies of the Software, in whole or in part, and\n"
		"all derivative works of the Software, unless such copies or derivative\n"
		"works are solely in the form of machine-executable object code generated by\n"
		"a source language processor.\n"
		"\n"
		"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
		"IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
		"FITNESS FOR A PARTICULAR PURPOSE, TITLE AND NON-INFRINGEMENT. IN NO EVENT\n"
		"SHALL THE COPYRIGHT HOLDERS OR ANYONE DISTRIBUTING THE SOFTWARE BE LIABLE\n"
		"FOR ANY DAMAGES OR OTHER LIABILITY, WHETHER IN CONTRACT, TORT OR OTHERWISE,\n"
		"ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER\n"
		"DEALINGS IN THE SOFTWARE.",
	// Expat
		EXPAT_LICENSE_BODY,
	// Unicode-3.0
		"UNICODE LICENSE V3\n"
		"\n"
		"COPYRIGHT AND PERMISSION NOTICE\n"
		"\n"
		"Copyright \251 1991-2024 Unicode, Inc.\n"
		"\n"
		"NOTICE TO USER: Carefully read the following legal agreement. BY\n"
		"DOWNLOADING, INSTALLING, COPYING OR OTHERWISE USING DATA FILES, AND/OR\n"
		"SOFTWARE, YOU UNEQUIVOCALLY ACCEPT, AND AGREE TO BE BOUND BY, ALL OF THE\n"
		"TERMS AND CONDITIONS OF THIS AGREEMENT. IF YOU DO NOT AGREE, DO NOT\n"
		"DOWNLOAD, INSTALL, COPY, DISTRIBUTE OR USE THE DATA FILES OR SOFTWARE.\n"
		"\n"
		"Permission is hereby granted, free of charge, to any person obtaining a\n"
		"copy of data files and any associated documentation (the \"Data Files\") or\n"
		"software and any associated documentation (the \"Software\") to deal in the\n"
		"Data Files or Software without restriction, including without limitation\n"
		"the rights to use, copy, modify, merge, publish, distribute, and/or sell\n"
		"copies of the Data Files or Software, and to permit persons to whom the\n"
		"Data Files or Software are furnished to do so, provided that either (a)\n"
		"this copyright and permission notice appear with all copies of the Data\n"
		"Files or Software, or (b) this copyright and permission notice appear in\n"
		"associated Documentation.\n"
		"\n"
		"THE DATA FILES AND SOFTWARE ARE PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY\n"
		"KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF\n"
		"MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF\n"
		"THIRD PARTY RIGHTS.\n"
		"\n"
		"IN NO EVENT SHALL THE COPYRIGHT HOLDER OR HOLDERS INCLUDED IN THIS NOTICE\n"
		"BE LIABLE FOR ANY CLAIM, OR ANY SPECIAL INDIRECT OR CONSEQUENTIAL DAMAGES,\n"
		"OR ANY DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS,\n"
		"WHETHER IN AN ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION,\n"
		"ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THE DATA\n"
		"FILES OR SOFTWARE.\n"
		"\n"
		"Except as contained in this notice, the name of a copyright holder shall\n"
		"not be used in advertising or otherwise to promote the sale, use or other\n"
		"dealings in these Data Files or Software without prior written\n"
		"authorization of the copyright holder.",
	// Zlib
		"This software is provided 'as-is', without any express or implied\n"
		"warranty.  In no event will the authors be held liable for any damages\n"
		"arising from the use of this software.\n"
		"\n"
		"Permission is granted to anyone to use this software for any purpose,\n"
		"including commercial applications, and to alter it and redistribute it\n"
		"freely, subject to the following restrictions:\n"
		"\n"
		"1. The origin of this software must not be misrepresented; you must not\n"
		"   claim that you wrote the original software. If you use this software\n"
		"   in a product, an acknowledgment in the product documentation would be\n"
		"   appreciated but is not required.\n"
		"2. Altered source versions must be plainly marked as such, and must not be\n"
		"   misrepresented as being the original software.\n"
		"3. This notice may not be removed or altered from any source distribution.",
};

const char *const ENGINE_LICENSE_TEXT =
		"Copyright (c) 2026-present Orvex contributors.\n"
		"\n" EXPAT_LICENSE_BODY;

static_assert(std::size(LICENSE_NAMES) == std::size(LICENSE_BODIES));

Array text_list_to_array(const char *const *p_list) {
	Array ret;
	for (int i = 0; p_list[i] != nullptr; i++) {
		ret.push_back(String::utf8(p_list[i]));
	}
	return ret;
}

Array text_list_to_array(const char *const *p_list, int32_t p_count) {
	Array ret;
	for (int32_t i = 0; i < p_count; i++) {
		ret.push_back(String::utf8(p_list[i]));
	}
	return ret;
}

} // namespace

String Engine::get_architecture_name() const {
#if defined(__x86_64__) || defined(_M_X64)
	return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
	return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
	return "x86_32";
#elif defined(__arm__) || defined(_M_ARM)
	return "arm32";
#elif defined(__riscv) && __riscv_xlen == 64
	return "rv64";
#elif defined(__powerpc64__)
	return "ppc64";
#else
	return "unknown";
#endif
}

Dictionary Engine::make_version_info(int p_major, int p_minor, int p_patch, const char *p_status, const char *p_build, const char *p_hash, int64_t p_timestamp) {
	Dictionary dict;
	dict["major"] = p_major;
	dict["minor"] = p_minor;
	dict["patch"] = p_patch;
	dict["hex"] = (p_major << 16) | (p_minor << 8) | p_patch;
	dict["status"] = String(p_status);
	dict["build"] = String(p_build);

	String hash = String(p_hash);
	dict["hash"] = hash.is_empty() ? String("unknown") : hash;

	dict["timestamp"] = p_timestamp;

	String stringver = String(dict["major"]) + "." + String(dict["minor"]);
	if ((int)dict["patch"] != 0) {
		stringver += "." + String(dict["patch"]);
	}
	stringver += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = stringver;

	return dict;
}

Dictionary Engine::get_version_info() const {
	return make_version_info(ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH, ORVEX_VERSION_STATUS, ORVEX_VERSION_BUILD, ORVEX_VERSION_HASH, ORVEX_VERSION_TIMESTAMP);
}

Dictionary Engine::get_author_info() const {
	Dictionary dict;
	dict["lead_developers"] = text_list_to_array(AUTHORS_LEAD_DEVELOPERS);
	dict["project_managers"] = text_list_to_array(AUTHORS_PROJECT_MANAGERS);
	dict["founders"] = text_list_to_array(AUTHORS_FOUNDERS);
	dict["developers"] = text_list_to_array(AUTHORS_DEVELOPERS);
	return dict;
}

TypedArray<Dictionary> Engine::get_copyright_info() const {
	TypedArray<Dictionary> components;
	for (const ComponentCopyright &cp_info : COPYRIGHT_INFO) {
		Dictionary component_dict;
		component_dict["name"] = String::utf8(cp_info.name);

		Array parts;
		for (int32_t i = 0; i < cp_info.part_count; i++) {
			const ComponentCopyrightPart &cp_part = cp_info.parts[i];
			Dictionary part_dict;
			part_dict["files"] = text_list_to_array(cp_part.files, cp_part.file_count);
			part_dict["copyright"] = text_list_to_array(cp_part.copyright_statements, cp_part.copyright_count);
			part_dict["license"] = String::utf8(cp_part.license);
			parts.push_back(part_dict);
		}
		component_dict["parts"] = parts;

		components.push_back(component_dict);
	}
	return components;
}

Dictionary Engine::get_donor_info() const {
	Dictionary donors;
	donors["patrons"] = text_list_to_array(DONORS_PATRONS);
	donors["platinum_sponsors"] = text_list_to_array(DONORS_SPONSORS_PLATINUM);
	donors["gold_sponsors"] = text_list_to_array(DONORS_SPONSORS_GOLD);
	donors["silver_sponsors"] = text_list_to_array(DONORS_SPONSORS_SILVER);
	donors["diamond_members"] = text_list_to_array(DONORS_MEMBERS_DIAMOND);
	donors["titanium_members"] = text_list_to_array(DONORS_MEMBERS_TITANIUM);
	donors["platinum_members"] = text_list_to_array(DONORS_MEMBERS_PLATINUM);
	donors["gold_members"] = text_list_to_array(DONORS_MEMBERS_GOLD);
	return donors;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (size_t i = 0; i < std::size(LICENSE_NAMES); i++) {
		licenses[String(LICENSE_NAMES[i])] = String(LICENSE_BODIES[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String(ENGINE_LICENSE_TEXT);
}
