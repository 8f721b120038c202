#pragma once

#include "engine/DataPipeline.h"
#include "engine/Template.h"

#include <QHash>
#include <QImage>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace engine {

class Report;
struct ReportPart;

/// A component of a running report: the template's definition plus what events may change.
class Component
{
public:
    Component(const ComponentTemplate &definition, ReportPart &part);

    const ComponentTemplate &definition() const { return m_def; }
    const QString &name() const { return m_def.name; }
    ComponentKind kind() const { return m_def.kind; }

    /// A label's caption.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    /// A variable's value (typed by the template: "extended" holds a double).
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    /// An image component's picture.
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    friend class BandLayouter;
    friend class Paginator;
    friend class Report;

    const ComponentTemplate &m_def;
    ReportPart &m_part;
    QString m_text;
    bool m_visible = true;
    QVariant m_value;
    QImage m_image;
    int m_tag = 0;
    // resolved when a run starts
    int m_fontId = -1;
    int m_calcIndex = -1;
    DataPipeline *m_pipeline = nullptr;
    int m_fieldIndex = -1;
    int m_fieldVersion = -1;
    ReportPart *m_child = nullptr;
    // the band's other texts whose boxes meet this one's on its line: what may narrow a figure's room
    std::vector<Component *> m_neighbours;
};

/// A band of a running report; code binds its before-print event.
class Band
{
public:
    Band(const BandTemplate &definition, ReportPart &part);

    const BandTemplate &definition() const { return m_def; }
    const QString &name() const { return m_def.name; }
    BandKind kind() const { return m_def.kind; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    /// The band's before-print event. Contract: it runs exactly once for each band as it is printed,
    /// in print order, with the pipelines on the band's row, whatever the engine does to count pages,
    /// measure keep-together groups or show pages again: a page header or footer once per page (on
    /// the row of the first, respectively last, body band of its page); a group header repeated on a
    /// continuation page once more there (on the row of the band it continues); a band broken across
    /// pages once. A band the event hides is not printed (the event has still run once). What the
    /// event sets is laid out at once and kept, so it may re-open queries, count or add up.
    /// One exception to the order: a band is laid out (its event runs) before it is placed, and a
    /// group measured for keep-together has all its bands laid out before the first is placed; a
    /// band or group that then moves to the next page has had its events run before the events of
    /// that page's header and repeated headers. Generating the report again runs every event again.
    std::function<void()> beforePrint;

private:
    friend class BandLayouter;
    friend class Paginator;
    friend class Report;

    const BandTemplate &m_def;
    ReportPart &m_part;
    bool m_visible = true;
    std::vector<Component *> m_components;
};

/// The running form of a report or of a child subreport (internal to the engine).
struct ReportPart
{
    struct Group
    {
        const GroupTemplate *def = nullptr;
        Band *header = nullptr;
        Band *footer = nullptr;
        std::vector<int> resetCalcs; // calc indices restarted when the group starts
        int fieldIndex = -1;
        int fieldVersion = -1;
    };

    const ReportTemplate *def = nullptr;
    Band *title = nullptr, *header = nullptr, *detail = nullptr, *footer = nullptr, *summary = nullptr,
         *columnHeader = nullptr, *columnFooter = nullptr;
    std::vector<Group> groups;
    std::vector<Component *> calcs; // DB calcs of this part, accumulated per row of its pipeline
    DataPipeline *pipeline = nullptr;
};

/// A report built from a template: components by name, events, pipelines; produces documents and
/// sends them to the device of its settings.
class Report
{
public:
    explicit Report(std::shared_ptr<const ReportTemplate> definition);
    /// Loads the template file (a Qt resource path works). Throws TemplateError.
    explicit Report(const QString &templateFile);
    ~Report();

    const ReportTemplate &definition() const { return *m_def; }
    /// Run settings: device type, print-to-file switch, file name... (a copy of the template's).
    ReportSettings &settings() { return m_settings; }
    const ReportSettings &settings() const { return m_settings; }

    /// A component by name (main report or any subreport); nullptr when missing.
    Component *findComponent(const QString &name) const;
    /// A component by name; throws TemplateError when missing.
    Component &component(const QString &name) const;
    Band *findBand(const QString &name) const;
    Band &band(const QString &name) const;

    /// Binds the pipeline a template names (the report's own, a subreport's or a component's).
    void setPipeline(const QString &name, DataPipeline *pipeline);
    DataPipeline *pipeline(const QString &name) const;

    /// Runs once whenever the report starts producing its pages.
    std::function<void()> beforePrint;

    /// Whether a run that let its queries drop the rows of finished pages makes them readable again when
    /// it ends (the queries run again from their first row, for a grid or an export that reads them
    /// next). A caller that closes the queries right after turns it off: it would only pay for a second
    /// run of every statement.
    void setRowsReadableAfterRun(bool on) { m_rowsReadableAfterRun = on; }
    bool rowsReadableAfterRun() const { return m_rowsReadableAfterRun; }

    /// Sends the report to its device type: Printer (print dialog when the settings ask for it),
    /// PDFFile (settings().textFileName), Screen (not handled here: the preview window shows a
    /// ReportDocument). Returns false when the user cancelled the print dialog.
    bool print(QWidget *parent = nullptr);

    /// Whether a page shows the page count ("page N of M"): its pages are then all laid out before any
    /// is printed; otherwise a page range is laid out only up to its last page.
    bool usesPageCount() const;

private:
    friend class Paginator;
    friend class BandLayouter;
    friend class ReportDocument;

    void build();
    ReportPart *buildPart(const ReportTemplate &t);
    Band *buildBand(const BandTemplate &t, ReportPart &part);
    void resolve(); // pipelines, fonts and field caches for a run

    std::shared_ptr<const ReportTemplate> m_def;
    ReportSettings m_settings;
    std::vector<std::unique_ptr<ReportPart>> m_parts;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Component>> m_components;
    QHash<QString, Component *> m_componentsByName;
    QHash<QString, Band *> m_bandsByName;
    QHash<QString, DataPipeline *> m_pipelines;
    ReportPart *m_main = nullptr;
    int m_calcCount = 0;
    bool m_rowsReadableAfterRun = true;
};

} // namespace engine
