#include "core/io/image_loader.h"

#include "core/object/class_db.h"
#include "image_test_utils.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A format loader that records its calls and answers with a set result; on
// success the image holds the bytes from the file position to its end, as
// one row of Lum8 pixels.
class RecordingImageLoader : public ImageFormatLoader {
public:
	std::vector<String> extensions;
	Error result = OK;
	int calls = 0;
	std::vector<uint64_t> positions;
	Ref<FileAccess> last_file;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags, float p_scale) override {
		calls++;
		positions.push_back(p_fileaccess->get_position());
		last_file = p_fileaccess;
		if (result != OK) {
			// A failing decoder may have read some of the file.
			p_fileaccess->get_8();
			return result;
		}
		const uint64_t left = p_fileaccess->get_length() - p_fileaccess->get_position();
		Vector<uint8_t> bytes = p_fileaccess->get_buffer(left);
		p_image->set_data(int(bytes.size()), 1, false, Image::FORMAT_L8, bytes);
		return OK;
	}

	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}

	static Ref<RecordingImageLoader> make(std::initializer_list<const char *> p_extensions, Error p_result = OK) {
		Ref<RecordingImageLoader> loader;
		loader.instantiate();
		for (const char *e : p_extensions) {
			loader->extensions.push_back(e);
		}
		loader->result = p_result;
		return loader;
	}
};

class ImageLoaderTest : public testing::Test {
protected:
	UnixFileAccessScope files;
	TempDir dir{ "orvex-image-loader" };

	void SetUp() override { ImageLoader::clear_format_loaders(); }
	void TearDown() override { ImageLoader::clear_format_loaders(); }

	String path(const char *p_name) const { return String::utf8(dir.file(p_name).c_str()); }
};

std::vector<uint8_t> raw_image_file(const std::string &p_extension, const std::vector<uint8_t> &p_payload) {
	std::vector<uint8_t> bytes = { 'O', 'V', 'I', 'M' };
	const uint32_t length = uint32_t(p_extension.size());
	for (int i = 0; i < 4; i++) {
		bytes.push_back(uint8_t(length >> (8 * i)));
	}
	bytes.insert(bytes.end(), p_extension.begin(), p_extension.end());
	bytes.insert(bytes.end(), p_payload.begin(), p_payload.end());
	return bytes;
}

} // namespace

TEST_F(ImageLoaderTest, RegistryKeepsOrderAndDuplicates) {
	Ref<RecordingImageLoader> first = RecordingImageLoader::make({ "png" });
	Ref<RecordingImageLoader> second = RecordingImageLoader::make({ "png" });
	ImageLoader::add_format_loader(first);
	ImageLoader::add_format_loader(second);
	ImageLoader::add_format_loader(first);
	write_file(dir.file("a.png"), std::vector<uint8_t>{ 1, 2 });

	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(ImageLoader::load_image(path("a.png"), image), OK);
	EXPECT_EQ(first->calls, 1);
	EXPECT_EQ(second->calls, 0);

	// One removal takes the first entry only.
	ImageLoader::remove_format_loader(first);
	EXPECT_EQ(ImageLoader::load_image(path("a.png"), image), OK);
	EXPECT_EQ(second->calls, 1);

	ErrorCapture capture;
	ImageLoader::remove_format_loader(RecordingImageLoader::make({ "png" }));
	ImageLoader::add_format_loader(Ref<ImageFormatLoader>());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_loader.is_null()\" is true.");

	ImageLoader::clear_format_loaders();
	EXPECT_EQ(ImageLoader::load_image(path("a.png"), image), ERR_FILE_UNRECOGNIZED);
}

TEST_F(ImageLoaderTest, LoadImageFailures) {
	Ref<RecordingImageLoader> png = RecordingImageLoader::make({ "png" });
	ImageLoader::add_format_loader(png);
	Ref<Image> image;
	image.instantiate();

	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path("a.png"), Ref<Image>()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_image.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.errors[0].message, "Can't load an image: invalid Image object.");

	capture.clear();
	EXPECT_EQ(ImageLoader::load_image(path("missing"), image), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"f.is_null()\" is true. Returning: err");
	EXPECT_EQ(capture.errors[0].message, "Error opening file '" + dir.file("missing") + "'.");

	// An existing file without an extension: no loader recognises it, quietly.
	write_file(dir.file("noext"), std::vector<uint8_t>{ 1 });
	capture.clear();
	EXPECT_EQ(ImageLoader::load_image(path("noext"), image), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(png->calls, 0);

	// Extensions match ignoring case.
	write_file(dir.file("UP.PNG"), std::vector<uint8_t>{ 7, 8, 9 });
	EXPECT_EQ(ImageLoader::load_image(path("UP.PNG"), image), OK);
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 7, 8, 9 }));
}

TEST_F(ImageLoaderTest, UnrecognisedFilesGoToTheNextLoaderFromTheirStart) {
	Ref<RecordingImageLoader> refusing = RecordingImageLoader::make({ "img" }, ERR_FILE_UNRECOGNIZED);
	Ref<RecordingImageLoader> other = RecordingImageLoader::make({ "tga" });
	Ref<RecordingImageLoader> accepting = RecordingImageLoader::make({ "IMG" });
	ImageLoader::add_format_loader(refusing);
	ImageLoader::add_format_loader(other);
	ImageLoader::add_format_loader(accepting);
	write_file(dir.file("pic.img"), std::vector<uint8_t>{ 1, 2, 3, 4 });

	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path("pic.img"), image), OK);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Error loading image: '" + dir.file("pic.img") + "'." });
	EXPECT_EQ(other->calls, 0);
	ASSERT_EQ(accepting->calls, 1);
	// The same file handle, read again from the start.
	EXPECT_EQ(accepting->last_file, refusing->last_file);
	EXPECT_EQ(accepting->positions, std::vector<uint64_t>{ 0 });
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 1, 2, 3, 4 }));

	// A custom file is read from its own position, for every loader alike.
	Ref<FileAccess> custom = FileAccess::open(path("pic.img"), FileAccess::READ);
	custom->seek(2);
	EXPECT_EQ(ImageLoader::load_image("whatever.img", image, custom), OK);
	EXPECT_EQ(refusing->positions.back(), 2u);
	EXPECT_EQ(accepting->positions.back(), 2u);
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 3, 4 }));

	// Any other error ends the walk.
	refusing->result = ERR_FILE_CORRUPT;
	capture.clear();
	EXPECT_EQ(ImageLoader::load_image(path("pic.img"), image), ERR_FILE_CORRUPT);
	EXPECT_EQ(accepting->calls, 2);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(ImageLoaderTest, ExtensionLoaderWithoutImplementations) {
	Ref<ImageFormatLoaderExtension> extension;
	extension.instantiate();
	EXPECT_FALSE(extension->recognize("png"));
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(extension->load_image(image, Ref<FileAccess>(), ImageFormatLoader::FLAG_NONE, 1.0f), ERR_UNAVAILABLE);

	extension->add_format_loader();
	extension->add_format_loader();
	extension->remove_format_loader();
	write_file(dir.file("x.png"), std::vector<uint8_t>{ 1 });
	EXPECT_EQ(ImageLoader::load_image(path("x.png"), image), ERR_FILE_UNRECOGNIZED);
}

TEST_F(ImageLoaderTest, RawImageResourceFile) {
	Ref<RecordingImageLoader> png = RecordingImageLoader::make({ "png" });
	ImageLoader::add_format_loader(png);
	Ref<ResourceFormatLoaderImage> raw;
	raw.instantiate();

	write_file(dir.file("good.image"), raw_image_file("PNG", { 5, 6, 7 }));
	Error err = FAILED;
	Ref<Image> image = raw->load(path("good.image"), "", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image_bytes(image), (std::vector<uint8_t>{ 5, 6, 7 }));
	EXPECT_EQ(png->positions, std::vector<uint64_t>{ 11 });

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
		int reports;
	};
	std::vector<uint8_t> huge = { 'O', 'V', 'I', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 'p', 'n', 'g' };
	const Case cases[] = {
		{ "short.image", { 'O', 'V', 'I' }, ERR_FILE_UNRECOGNIZED, 1 },
		{ "other.image", { 'R', 'S', 'R', 'C', 0, 0, 0, 0 }, ERR_FILE_UNRECOGNIZED, 1 },
		{ "unknown.image", raw_image_file("bmp", { 1 }), ERR_FILE_UNRECOGNIZED, 1 },
		// A length beyond the file is refused before anything is allocated.
		{ "huge.image", huge, ERR_FILE_CORRUPT, 1 },
		{ "cut.image", { 'O', 'V', 'I', 'M', 3, 0 }, ERR_FILE_CORRUPT, 1 },
	};
	for (const Case &c : cases) {
		write_file(dir.file(c.name), c.bytes);
		ErrorCapture capture;
		err = OK;
		EXPECT_TRUE(raw->load(path(c.name), "", &err).is_null()) << c.name;
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(int(capture.errors.size()), c.reports) << c.name;
	}

	ErrorCapture capture;
	err = OK;
	EXPECT_TRUE(raw->load(path("absent.image"), "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_TRUE(capture.errors.empty());

	// A decoder failure is handed on without a report of its own.
	png->result = ERR_PARSE_ERROR;
	EXPECT_TRUE(raw->load(path("good.image"), "", &err).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_TRUE(capture.errors.empty());

	List<String> extensions;
	raw->get_recognized_extensions(&extensions);
	EXPECT_EQ(to_std_list(extensions), std::vector<std::string>{ "image" });
	EXPECT_TRUE(raw->handles_type("Image"));
	EXPECT_FALSE(raw->handles_type("image"));
	EXPECT_EQ(raw->get_resource_type("res://a.IMAGE"), "Image");
	EXPECT_EQ(raw->get_resource_type("res://a.png"), "");
}

TEST_F(ImageLoaderTest, ClassRegistration) {
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	EXPECT_EQ(ClassDB::get_parent_class("ImageFormatLoaderExtension"), "ImageFormatLoader");
	EXPECT_EQ(ClassDB::get_parent_class("ImageFormatLoader"), "RefCounted");
	EXPECT_FALSE(ClassDB::can_instantiate("ImageFormatLoader"));
	EXPECT_TRUE(ClassDB::can_instantiate("ImageFormatLoaderExtension"));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoader", "FLAG_CONVERT_COLORS", &valid), 2);
	EXPECT_TRUE(valid);
}

TEST_F(ImageLoaderTest, RegistrationWhileLoadsRun) {
	Ref<RecordingImageLoader> png = RecordingImageLoader::make({ "png" });
	ImageLoader::add_format_loader(png);
	write_file(dir.file("a.png"), std::vector<uint8_t>{ 1, 2, 3 });
	const String file = path("a.png");

	std::atomic<bool> done{ false };
	std::thread registering([&] {
		for (int i = 0; i < 2000; i++) {
			Ref<RecordingImageLoader> extra = RecordingImageLoader::make({ "bmp" });
			ImageLoader::add_format_loader(extra);
			ImageLoader::remove_format_loader(extra);
		}
		done = true;
	});
	int failures = 0;
	while (!done) {
		Ref<Image> image;
		image.instantiate();
		failures += ImageLoader::load_image(file, image) != OK;
	}
	registering.join();
	EXPECT_EQ(failures, 0);
}
