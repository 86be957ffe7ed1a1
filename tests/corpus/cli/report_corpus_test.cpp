// `report` on every sample of the corpus: one valid JSON object per sample, in order,
// refusals included, agreeing with what the manifest says of each program.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "CliRunner.h"
#include "Corpus.h"

namespace qm::test {
namespace {

QJsonObject Parse(const std::string& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " at " << error.offset;
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

TEST(ReportCorpus, EverySampleGivesOneObject) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    std::vector<std::string> args = {"report", "--jsonl"};
    for (const CorpusSample& s : samples) args.push_back(s.file.string());
    const CliResult r = RunTool(args);
    EXPECT_EQ(r.status, 2);  // the corpus holds files that are not VB programs
    EXPECT_EQ(r.err, "");

    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), samples.size());
    int pictures = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const CorpusSample& s = samples[i];
        SCOPED_TRACE(s.name);
        const QJsonObject o = Parse(lines[i]);
        EXPECT_EQ(o["file"].toString().toStdString(), s.file.string());
        const QString status = o["status"].toString();
        // The negative samples, the DLL whose first import is not the runtime included, are refused.
        if (s.name.rfind("neg-", 0) == 0 || s.runtime == "none") {
            EXPECT_EQ(status, "rejected");
            EXPECT_FALSE(o["messages"].toArray().isEmpty());
            EXPECT_FALSE(o.contains("info"));
            continue;
        }
        ASSERT_NE(status, "rejected") << lines[i].substr(0, 300);
        const QJsonObject info = o["info"].toObject();
        EXPECT_EQ(info["projectName"].toString().toStdString(), s.projectName);
        EXPECT_EQ(info["pcode"].toBool(), s.pcode == 1);
        EXPECT_EQ(info["objects"].toArray().size(), s.objects);
        EXPECT_LE(info["externals"].toArray().size(), s.externals);  // the manifest counts the header's entries
        const QJsonObject forms = o["forms"].toObject();
        if (status == "ok") {
            EXPECT_EQ(forms["forms"].toArray().size(), s.forms);
        }
        for (const QJsonValue& p : forms["pictures"].toArray()) {
            const QJsonObject picture = p.toObject();
            EXPECT_TRUE(picture["kind"].isString()) << picture["property"].toString().toStdString();
            if (picture["kind"] != "wmf" && picture["kind"] != "emf") {
                EXPECT_GT(picture["width"].toInt() * picture["height"].toInt(), 0);
            }
            ++pictures;
        }
        // Handlers with their addresses, never the listings.
        for (const QJsonValue& object : o["code"].toObject()["objects"].toArray())
            for (const QJsonValue& group : object.toObject()["groups"].toArray())
                for (const QJsonValue& proc : group.toObject()["procedures"].toArray()) {
                    EXPECT_TRUE(proc.toObject()["address"].isDouble());
                    EXPECT_FALSE(proc.toObject().contains("listing"));
                }
        EXPECT_TRUE(o["strings"].toObject()["strings"].isArray());
    }
    EXPECT_GT(pictures, 0);
}

}  // namespace
}  // namespace qm::test
