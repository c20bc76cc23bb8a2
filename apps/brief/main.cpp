// tessaly-brief SOURCE.txt OUT.pdf: sets the product brief's text source into an A4 PDF.
// Source lines: "# " a comment left out, "= " a heading, an empty line between paragraphs.
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>
#include <iostream>

// Returns 2 when the argument count is wrong, 1 when the source cannot be read or no output file
// exists after printing, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tessaly-brief SOURCE.txt OUT.pdf\n";
    return 2;
  }
  // The GUI application object is built before any text layout or PDF painting, which Qt's font
  // handling needs.
  QGuiApplication app(argc, argv);
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::cerr << "tessaly-brief: cannot read " << argv[1] << "\n";
    return 1;
  }
  QString html;
  QString paragraph;
  // Flushes the gathered lines as one escaped paragraph; an empty paragraph adds nothing, so runs
  // of blank lines leave no empty paragraphs.
  const auto endParagraph = [&] {
    if (!paragraph.isEmpty()) html += "<p>" + paragraph.toHtmlEscaped() + "</p>";
    paragraph.clear();
  };
  QTextStream in(&source);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // The untrimmed line is tested, so an indented "# " line is text; a comment inside a paragraph
    // does not split it.
    if (line.startsWith("# ")) continue;
    if (line.trimmed().isEmpty()) {
      endParagraph();
    } else if (line.startsWith("= ")) {
      endParagraph();
      html += "<h2>" + line.mid(2).toHtmlEscaped() + "</h2>";
    } else {
      // Lines are trimmed and joined by one blank: "a  " then "  b" gives "a b".
      paragraph += (paragraph.isEmpty() ? "" : " ") + line.trimmed();
    }
  }
  endParagraph();

  QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  writer.setTitle("TessalyX product brief");
  writer.setCreator("tessaly-brief");
  QTextDocument document;
  document.setHtml(html);
  document.print(&writer);
  // A failed write is seen only as the output file being absent after printing.
  if (!QFile::exists(QString::fromLocal8Bit(argv[2]))) {
    std::cerr << "tessaly-brief: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
