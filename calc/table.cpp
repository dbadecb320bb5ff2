#include "table.h"

#include "export.h"
#include "messages.h"

#include <utility>

namespace calc {

Table::Table(const TimingRequest& request, const BusRequest& bus, std::vector<TimingResult> results,
             std::optional<Recommendation> recommended)
    : request_(request),
      bus_(bus),
      results_(std::move(results)),
      recommended_(recommended && recommended->Index < results_.size() ? recommended : std::nullopt),
      texts_(results_.size()) {}

Table::Table(const TimingRequest& request, const BusRequest& bus, std::vector<TimingResult> results,
             std::string_view rateText, std::string_view oscillatorText, bool oscillatorFixed)
    : Table(request, bus, std::move(results), std::nullopt) {
    recommended_ = Recommend(request_, bus_, results_);
    rateText_ = rateText;
    oscillatorText_ = oscillatorText;
    oscillatorFixed_ = oscillatorFixed;
}

std::optional<std::size_t> Table::RecommendedIndex() const {
    if (!recommended_) return std::nullopt;
    return recommended_->Index;
}

const RowTexts& Table::Texts(std::size_t index) const {
    auto& texts = texts_[index];
    if (!texts) texts = FormatResultRow(static_cast<int>(index + 1), results_[index]);
    return *texts;
}

std::vector<RowTexts> Table::Rows(std::optional<std::size_t> only) const {
    std::vector<RowTexts> rows;
    if (only) {
        rows.push_back(Texts(*only));
        return rows;
    }
    rows.reserve(results_.size());
    for (std::size_t i = 0; i < results_.size(); ++i) rows.push_back(Texts(i));
    return rows;
}

bool Table::FitsBus(std::size_t index) const { return DescribeBus(request_, bus_, results_[index]).FitsBus(); }

std::string Table::Mark(std::size_t index, Language language) const {
    return RowMark(request_, bus_, results_[index], RecommendedIndex() == index, language);
}

std::string Table::Reason(Language language) const {
    if (!recommended_) return {};
    return RecommendationReason(request_, bus_, results_[recommended_->Index], recommended_->DecidedBy, language);
}

std::vector<std::string> Table::WhyNothingFits(Language language) const {
    if (results_.empty()) {
        std::string why = ExplainNoResults(request_, rateText_, oscillatorText_, language);
        if (why.empty()) return {};
        return {std::move(why)};
    }
    if (recommended_) return {};
    return ExplainNoRowFitsBusLines(request_, bus_, results_, oscillatorFixed_, language);
}

std::vector<ExplanationLine> Table::Explanation(std::size_t index, std::span<const std::string> hintLines, bool stale,
                                                Language language) const {
    const TimingResult& result = results_[index];
    std::vector<ExplanationLine> lines;
    const auto add = [&lines](ExplanationPart part, std::vector<std::string> texts) {
        for (std::string& text : texts) lines.push_back({part, std::move(text)});
    };
    add(ExplanationPart::Fault, BusFaultLines(request_, bus_, result, language));
    for (const std::string& line : hintLines) lines.push_back({ExplanationPart::Hint, line});
    if (stale) lines.push_back({ExplanationPart::Stale, StaleResultsHint(language)});
    if (RecommendedIndex() == index) {
        add(ExplanationPart::Reason,
            RecommendationReasonLines(request_, bus_, result, recommended_->DecidedBy, language));
    }
    add(ExplanationPart::Setting, SettingLines(request_, result, language));
    lines.push_back({ExplanationPart::Bus, BusLine(request_, bus_, result, language)});
    return lines;
}

std::vector<std::string> TableCalculation::Notes() const {
    std::vector<std::string> notes;
    for (const auto& note : BoxNotes) {
        if (note) notes.push_back(*note);
    }
    return notes;
}

std::vector<std::string> TableCalculation::HintLines(Language language) const {
    std::vector<std::string> lines = Notes();
    if (Result) {
        for (std::string& line : Result->WhyNothingFits(language)) lines.push_back(std::move(line));
    }
    return lines;
}

TableCalculation CalculateTable(const TableBoxes& boxes, RefusalWording wording, Language language) {
    TableCalculation calculation{
        .BoxNotes = {ReadingNote(Box::Rate, boxes.Rate, language),
                     ReadingNote(Box::Oscillator, boxes.Oscillator, language),
                     ReadingNote(Box::Sjw, boxes.Sjw, language), ReadingNote(Box::BusLength, boxes.BusLength, language),
                     ReadingNote(Box::LoopDelay, boxes.LoopDelay, language),
                     ReadingNote(Box::SamplePoint, boxes.SamplePoint, language)},
        .Result = std::unexpected(TableRefusal{UnusableRate{}, {}}),
    };
    if (wording == RefusalWording::Quoting) {
        if (auto refusal = RateRefusalMessage(boxes.Rate, language)) {
            calculation.Result = std::unexpected(TableRefusal{UnusableRate{}, std::move(*refusal)});
            return calculation;
        }
    }
    const auto request =
        MakeTimingRequest(boxes.Rate, boxes.Oscillator, boxes.Sjw, boxes.ThreeSamples, boxes.Tolerance);
    if (!request) {
        calculation.Result =
            std::unexpected(TableRefusal{request.error(), std::string(RequestErrorMessage(request.error(), language))});
        return calculation;
    }
    const auto bus = MakeBusRequest(boxes.BusLength, boxes.LoopDelay, boxes.SamplePoint);
    if (!bus) {
        std::string message =
            wording == RefusalWording::Quoting
                ? BusRefusalMessage(bus.error(), boxes.BusLength, boxes.LoopDelay, boxes.SamplePoint, language)
                : std::string(BusErrorMessage(bus.error(), language));
        calculation.Result = std::unexpected(TableRefusal{bus.error(), std::move(message)});
        return calculation;
    }
    calculation.Result =
        Table(*request, *bus, FindTimings(*request), boxes.Rate, boxes.Oscillator, boxes.OscillatorFixed);
    return calculation;
}

}  // namespace calc
