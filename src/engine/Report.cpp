/*
 * Builds the running form of a report from its template and binds it for a run. The constructors
 * walk the template once: buildPart makes a ReportPart for the report and, recursively, for each
 * subreport; buildBand makes its Band and Component objects, stores their names in lower case for
 * case-insensitive lookup and numbers every DB calc across the whole report. build() then links
 * calcs to the groups that restart them. resolve() binds pipelines by the names given to
 * setPipeline, so it needs those calls made first. print() wraps the report in a ReportDocument
 * and sends it to the device of its settings.
 */
#include "engine/Report.h"

#include "engine/Devices.h"
#include "engine/ReportDocument.h"
#include "engine/TextMetrics.h"

namespace engine {

Component::Component(const ComponentTemplate &definition, ReportPart &part)
    : m_def(definition), m_part(part), m_text(definition.text), m_visible(definition.visible),
      m_tag(definition.tag)
{
    // compare() is nonzero when the types differ, so every variable except a "string" one starts
    // at 0.0; a string variable starts as an invalid QVariant.
    if (m_def.kind == ComponentKind::Variable &&
        m_def.dataType.compare(QLatin1String("string"), Qt::CaseInsensitive))
        m_value = 0.0;
    // Decoded once here; bytes that do not decode leave a null image.
    if (!m_def.imageData.isEmpty())
        m_image = QImage::fromData(m_def.imageData);
}

void Component::setValue(const QVariant &value)
{
    const QString &type = m_def.dataType;
    // An "extended" or "double" variable stores a double and an "integer" one a qlonglong, so
    // setValue("3.5") on a double variable holds 3.5. An invalid value is stored as given for
    // every type, which clears a numeric variable.
    if (value.isValid() && (type.compare(QLatin1String("extended"), Qt::CaseInsensitive) == 0 ||
                            type.compare(QLatin1String("double"), Qt::CaseInsensitive) == 0))
        m_value = value.toDouble();
    else if (value.isValid() && type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
        m_value = value.toLongLong();
    else
        m_value = value;
}

Band::Band(const BandTemplate &definition, ReportPart &part)
    : m_def(definition), m_part(part), m_visible(definition.visible)
{
}

Report::Report(std::shared_ptr<const ReportTemplate> definition) : m_def(std::move(definition))
{
    build();
}

Report::Report(const QString &templateFile) : m_def(ReportTemplate::load(templateFile))
{
    build();
}

Report::~Report() = default;

void Report::build()
{
    // A copy, so a run can change its settings without touching the shared template.
    m_settings = m_def->settings;
    // Each calc is matched only against the groups of its own part. A name that matches no group
    // is ignored, and two groups with that name both restart the calc.
    m_main = buildPart(*m_def);
    // Calcs restarted by a group: resolved by name once every part exists.
    for (const auto &part : m_parts)
        for (Component *calc : part->calcs)
            if (!calc->m_def.resetGroup.isEmpty())
                for (auto &group : part->groups)
                    if (group.def->name.compare(calc->m_def.resetGroup, Qt::CaseInsensitive) == 0)
                        group.resetCalcs.push_back(calc->m_calcIndex);
}

ReportPart *Report::buildPart(const ReportTemplate &t)
{
    m_parts.push_back(std::make_unique<ReportPart>());
    ReportPart *part = m_parts.back().get();
    part->def = &t;
    // A band the template lacks stays nullptr.
    auto band = [&](const std::unique_ptr<BandTemplate> &b) { return b ? buildBand(*b, *part) : nullptr; };
    part->header = band(t.header);
    part->title = band(t.title);
    for (const GroupTemplate &g : t.groups) {
        ReportPart::Group group;
        group.def = &g;
        group.header = buildBand(g.header, *part);
        part->groups.push_back(group);
    }
    part->columnHeader = band(t.columnHeader);
    part->detail = band(t.detail);
    part->columnFooter = band(t.columnFooter);
    // Footers are built innermost first. With groups A and B, m_bands gets header A, header B,
    // detail, footer B, footer A. The `i-- > 0` form also handles zero groups.
    for (size_t i = t.groups.size(); i-- > 0;)
        part->groups[i].footer = buildBand(t.groups[i].footer, *part);
    part->summary = band(t.summary);
    part->footer = band(t.footer);
    return part;
}

Band *Report::buildBand(const BandTemplate &t, ReportPart &part)
{
    m_bands.push_back(std::make_unique<Band>(t, part));
    Band *band = m_bands.back().get();
    // QHash::insert replaces, so when two bands share a name the later one is found.
    if (!t.name.isEmpty())
        m_bandsByName.insert(t.name.toLower(), band);
    for (const ComponentTemplate &c : t.components) {
        m_components.push_back(std::make_unique<Component>(c, part));
        Component *component = m_components.back().get();
        band->m_components.push_back(component);
        if (!c.name.isEmpty())
            m_componentsByName.insert(c.name.toLower(), component);
        if (c.kind == ComponentKind::DBCalc) {
            // One counter for all parts, so calc indices are unique report-wide and resetCalcs can
            // hold them directly.
            component->m_calcIndex = m_calcCount++;
            part.calcs.push_back(component);
        }
        // The subreport's bands and components are built here, in the middle of the parent band.
        if (c.kind == ComponentKind::SubReport && c.subreport)
            component->m_child = buildPart(*c.subreport);
    }
    auto isText = [](const ComponentTemplate &d) {
        return d.kind == ComponentKind::Label || d.kind == ComponentKind::DBText ||
               d.kind == ComponentKind::DBMemo || d.kind == ComponentKind::DBCalc ||
               d.kind == ComponentKind::Variable || d.kind == ComponentKind::SystemVariable;
    };
    for (Component *component : band->m_components) {
        const ComponentTemplate &d = component->m_def;
        for (Component *other : band->m_components) {
            const ComponentTemplate &o = other->m_def;
            // a self-sizing text may reach past its box, so any text on its line may meet it
            const bool meets =
                d.autoSize || (o.mmLeft < d.mmLeft + d.mmWidth && o.mmLeft + o.mmWidth > d.mmLeft);
            // Overlap uses strict bounds: a text with mmTop 5 and mmHeight 4 spans [5, 9), so one
            // starting at 9 does not meet it. The relation can be one-sided, because only the
            // self-sizing side skips the horizontal test.
            if (other != component && isText(d) && isText(o) && meets && o.mmTop < d.mmTop + d.mmHeight &&
                o.mmTop + o.mmHeight > d.mmTop)
                component->m_neighbours.push_back(other);
        }
    }
    return band;
}

Component *Report::findComponent(const QString &name) const
{
    return m_componentsByName.value(name.toLower());
}

Component &Report::component(const QString &name) const
{
    Component *c = findComponent(name);
    // component() throws where findComponent() would return nullptr.
    if (!c)
        throw TemplateError(QStringLiteral("%1: no component %2").arg(m_def->name, name).toStdString());
    return *c;
}

Band *Report::findBand(const QString &name) const
{
    return m_bandsByName.value(name.toLower());
}

Band &Report::band(const QString &name) const
{
    Band *b = findBand(name);
    if (!b)
        throw TemplateError(QStringLiteral("%1: no band %2").arg(m_def->name, name).toStdString());
    return *b;
}

void Report::setPipeline(const QString &name, DataPipeline *pipeline)
{
    // Binding a name again replaces the earlier pipeline.
    m_pipelines.insert(name.toLower(), pipeline);
}

DataPipeline *Report::pipeline(const QString &name) const
{
    return m_pipelines.value(name.toLower());
}

void Report::resolve()
{
    for (const auto &part : m_parts)
        part->pipeline = pipeline(part->def->pipeline);
    TextMetrics &metrics = TextMetrics::instance();
    for (const auto &c : m_components) {
        c->m_fontId = metrics.fontId(c->m_def.font);
        // A component that names no pipeline reads its part's.
        c->m_pipeline = c->m_def.pipeline.isEmpty() ? c->m_part.pipeline : pipeline(c->m_def.pipeline);
        // Resetting the cached versions to -1 forces field indices to be looked up again, since
        // the bound pipelines may differ from the last run.
        c->m_fieldVersion = -1;
    }
    for (const auto &part : m_parts)
        for (auto &group : part->groups)
            group.fieldVersion = -1;
}

bool Report::usesPageCount() const
{
    // Page-count components in subreports count too.
    for (const auto &c : m_components)
        if (c->m_def.kind == ComponentKind::SystemVariable &&
            (c->m_def.systemVariable == SystemVariableKind::PageCount ||
             c->m_def.systemVariable == SystemVariableKind::PageNofM))
            return true;
    return false;
}

bool Report::print(QWidget *parent)
{
    ReportDocument document(*this);
    switch (m_settings.deviceType) {
    case DeviceType::PdfFile:
        writePdf(document, m_settings.textFileName);
        return true;
    case DeviceType::Printer:
        return printDocument(document, parent, m_settings.showPrintDialog);
    // Screen, like a cancelled print dialog, returns false.
    case DeviceType::Screen:
        break;
    }
    return false;
}

} // namespace engine
