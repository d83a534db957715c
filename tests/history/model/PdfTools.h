/*
 * Runs the poppler-utils command-line tools on a PDF and turns their output into values a test can
 * compare: page count and size, words with positions, or a grey bitmap. Each helper quotes the
 * path and hands a command line to run(), then parses the returned text or, in render(), the image
 * written beside the PDF. Output that lacks the expected form shows up as "unreadable", an empty
 * list or an empty Raster.
 */
#pragma once


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace norvalis::test {

// Reads PDF files back with poppler-utils, which nobody here wrote.
class PdfTools {
public:
    struct Word {
        double x;
        double y;
        std::string text;
    };

    // Returns what the command printed. Its error output is dropped and its exit status ignored,
    // so a tool that is not installed gives an empty string.
    static std::string run(const std::string& command)
    {
        std::string out;
        FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe)
            return out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
        return out;
    }
    // Single quotes keep spaces in the path from splitting the argument; the path itself must not
    // contain a single quote.
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

    // pdfinfo's "Pages: N" and "Page size: W x H pts" lines, as "N WxH".
    static std::string pagesAndSize(const std::filesystem::path& pdf)
    {
        const std::string info = run("pdfinfo " + quoted(pdf));
        std::smatch pages, size;
        if (!std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)"))
            || !std::regex_search(info, size, std::regex("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")))
            return "unreadable";
        return pages[1].str() + " " + size[1].str() + "x" + size[2].str();
    }

    // Every word with the top left corner of its box, in reading order.
    static std::vector<Word> words(const std::filesystem::path& pdf)
    {
        const std::string html = run("pdftotext -bbox " + quoted(pdf) + " -");
        static const std::regex word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
        std::vector<Word> found;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
            found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
        return found;
    }

    // The page rendered at 72 dpi in grey: one byte per point, rows from the top.
    struct Raster {
        int width = 0;
        int height = 0;
        std::string pixels;
        // The cast matters where char is signed: a light pixel of 200 would otherwise be negative
        // and count as dark. x and y must lie inside the page, as nothing checks them here.
        bool dark(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]) < 128; }
        std::vector<int> darkRowsAt(int x) const
        {
            std::vector<int> rows;
            for (int y = 0; y < height; ++y)
                if (dark(x, y))
                    rows.push_back(y);
            return rows;
        }
        std::vector<int> darkColumnsAt(int y) const
        {
            std::vector<int> columns;
            for (int x = 0; x < width; ++x)
                if (dark(x, y))
                    columns.push_back(x);
            return columns;
        }
    };
    static Raster render(const std::filesystem::path& pdf)
    {
        // pdftoppm adds ".pgm" to this stem itself, and -singlefile keeps a page number out of the
        // name, so report.pdf gives report-render.pgm.
        const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-render");
        run("pdftoppm -r 72 -gray -singlefile " + quoted(pdf) + " " + quoted(stem));
        std::ifstream in(stem.string() + ".pgm", std::ios::binary);
        std::string magic;
        int maxValue = 0;
        Raster raster;
        in >> magic >> raster.width >> raster.height >> maxValue;
        // Exactly one whitespace byte separates the header from the pixels. Left in the stream, it
        // would shift each pixel by one and fail the size check below.
        in.get();
        raster.pixels.assign(std::istreambuf_iterator<char>(in), {});
        if (magic != "P5" || raster.pixels.size() != static_cast<std::size_t>(raster.width) * raster.height)
            return {};
        return raster;
    }
};

} // namespace norvalis::test
