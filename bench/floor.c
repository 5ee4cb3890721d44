/* The floor of a burn: what any tool must at least spend on a JPEG photo it
 * re-encodes. Decodes each photo with libjpeg-turbo and encodes it again,
 * baseline at quality 90, 4:2:0, standard Huffman tables, handing 16 rows at
 * a time from the decoder to the encoder; no mark, nothing held whole,
 * written with plain stdio (no temporary file, no sync). The decoder and the
 * encoder are set up as the program's own codecs set them up (libjpeg's
 * defaults, blue-green-red rows), so the work per pixel is the same.
 *
 *   bench_floor OUTDIR PHOTO...
 *
 * Writes OUTDIR/<name of the photo> for each photo; exit status 1 on the
 * first failure. */

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h> /* after stdio.h: it uses FILE and size_t */

enum { kBand = 16 };

struct failure {
    struct jpeg_error_mgr pub;
    jmp_buf jump;
};

static void fail(j_common_ptr cinfo)
{
    struct failure *f = (struct failure *)cinfo->err;
    (*cinfo->err->output_message)(cinfo);
    longjmp(f->jump, 1);
}

static const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int recode(const char *source, const char *destination)
{
    struct jpeg_decompress_struct in;
    struct jpeg_compress_struct out;
    struct failure inError, outError;
    FILE *from = fopen(source, "rb");
    FILE *to = NULL;
    /* Set after setjmp and read after a longjmp back to it. */
    unsigned char *volatile band = NULL;
    volatile int ok = 0;

    if (!from) {
        perror(source);
        return 0;
    }
    to = fopen(destination, "wb");
    if (!to) {
        perror(destination);
        fclose(from);
        return 0;
    }
    in.err = jpeg_std_error(&inError.pub);
    inError.pub.error_exit = fail;
    out.err = jpeg_std_error(&outError.pub);
    outError.pub.error_exit = fail;
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    if (setjmp(inError.jump) || setjmp(outError.jump)) {
        fprintf(stderr, "%s: failed\n", source);
        goto done;
    }
    jpeg_stdio_src(&in, from);
    jpeg_read_header(&in, TRUE);
    in.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&in);

    jpeg_stdio_dest(&out, to);
    out.image_width = in.output_width;
    out.image_height = in.output_height;
    out.input_components = 3;
    out.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, 90, TRUE);
    out.optimize_coding = FALSE;
    jpeg_start_compress(&out, TRUE);

    {
        const size_t rowBytes = (size_t)in.output_width * 3;
        JSAMPROW rows[kBand];
        unsigned char *memory = malloc(rowBytes * kBand);
        band = memory;
        if (!memory)
            goto done;
        for (int i = 0; i < kBand; ++i)
            rows[i] = memory + rowBytes * (size_t)i;
        while (in.output_scanline < in.output_height) {
            JDIMENSION got = 0;
            while (got < kBand && in.output_scanline < in.output_height)
                got += jpeg_read_scanlines(&in, rows + got, kBand - got);
            jpeg_write_scanlines(&out, rows, got);
        }
    }
    jpeg_finish_compress(&out);
    jpeg_finish_decompress(&in);
    ok = 1;
done:
    free(band);
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    fclose(from);
    if (fclose(to) != 0)
        ok = 0;
    return ok;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_floor OUTDIR PHOTO...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const char *name = baseName(argv[i]);
        size_t length = strlen(argv[1]) + strlen(name) + 2;
        char *destination = malloc(length);
        if (!destination)
            return 1;
        snprintf(destination, length, "%s/%s", argv[1], name);
        const int ok = recode(argv[i], destination);
        free(destination);
        if (!ok)
            return 1;
    }
    return 0;
}
