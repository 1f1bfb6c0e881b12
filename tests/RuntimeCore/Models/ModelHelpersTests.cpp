#include "RuntimeCore/Models/ModelHelpers.h"

#include "Platform/CoreML/Kinds/KindFeatures.h"
#include "Platform/CoreML/MLModelError.h"
#include "RuntimeCore/Models/MLModelLoading.h"
#include "Support/ModelFolderFixtures.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace RuntimeCore;
using namespace TestSupport;
using Platform::CoreML::MLComputeUnits;
using Platform::CoreML::MLModel;

TEST(ModelHelpers, PredictionIsTheModelsOwnAndComputeUnitsHaveNames)
{
    const TestSupport::TestModelKinds testKinds;
    TemporaryFolder folder;
    const DecoderGeometry g;
    const auto model = MLModel::load(writeModelFolder(folder.path(), "TextDecoder", scriptedDecoderManifest(g, {9})));
    auto values = Platform::CoreML::MLDictionaryFeatureProvider(
        Platform::CoreML::KindFeatures::zeroValues(model->modelDescription().inputDescriptionsByName));
    const auto asynchronous = asyncPrediction(*model, values, {});
    const auto direct = model->prediction(values);
    EXPECT_EQ(asynchronous->featureNames(), direct->featureNames());
    EXPECT_EQ(asynchronous->featureValue("logits")->multiArrayValue()->number(9),
              direct->featureValue("logits")->multiArrayValue()->number(9));

    const Platform::CoreML::MLDictionaryFeatureProvider incomplete({});
    EXPECT_THROW(asyncPrediction(*model, incomplete, {}), Platform::CoreML::MLModelError);

    const struct {
        int raw;
        const char* description;
        const char* displayName;
    } names[] = {{0, "cpuOnly", "CPU"},
                 {1, "cpuAndGPU", "GPU"},
                 {2, "all", "All"},
                 {3, "cpuAndNeuralEngine", "Neural Engine"},
                 {7, "unknown", "Unknown"}};
    for (const auto& n : names) {
        EXPECT_EQ(description(static_cast<MLComputeUnits>(n.raw)), n.description);
        EXPECT_EQ(displayName(static_cast<MLComputeUnits>(n.raw)), n.displayName);
    }
}

TEST(ModelHelpers, StatefulPredictionReadsAndWritesTheModelsState)
{
    const TestSupport::TestModelKinds testKinds;
    TemporaryFolder folder;
    const auto model =
        MLModel::load(writeModelFolder(folder.path(), "Sum", runningSumManifest(1, MLMultiArrayDataType::float16)));
    Platform::CoreML::MLMultiArray x({1}, MLMultiArrayDataType::float16);
    x.setNumber(0, 2.5);
    const Platform::CoreML::MLDictionaryFeatureProvider input({{"x", Platform::CoreML::MLFeatureValue(x)}});
    const Platform::CoreML::MLState state = model->makeState();
    asyncPrediction(*model, input, state, {});
    const auto outputs = asyncPrediction(*model, input, state, {});
    EXPECT_EQ(outputs->featureValue("sum")->multiArrayValue()->number(0), 5.0);
    EXPECT_THROW(asyncPrediction(*model, input, {}), Platform::CoreML::MLModelError);
}

namespace {

// Records the loads asked of it; a path named "broken" fails to load.
class RecordingLoader : public MLModelLoading {
public:
    using MLModelLoading::loadModel;

    void loadModel(const std::filesystem::path& at, MLComputeUnits computeUnits, bool prewarmMode) override
    {
        if (at == "broken")
            throw Platform::CoreML::MLModelError("cannot load " + at.string());
        loads.push_back({at, computeUnits, prewarmMode});
    }
    void unloadModel() override { loads.clear(); }

    struct Load {
        std::filesystem::path at;
        MLComputeUnits computeUnits;
        bool prewarmMode;
        bool operator==(const Load&) const = default;
    };
    std::vector<Load> loads;
};

} // namespace

TEST(ModelHelpers, LoadingAModelForUseIsALoadWithoutPrewarming)
{
    RecordingLoader loader;
    loader.loadModel("A.mlmodelc", MLComputeUnits::cpuAndGPU);
    loader.loadModel("B.mlmodelc", MLComputeUnits::all, true);
    EXPECT_EQ(loader.loads, (std::vector<RecordingLoader::Load>{{"A.mlmodelc", MLComputeUnits::cpuAndGPU, false},
                                                                {"B.mlmodelc", MLComputeUnits::all, true}}));
    MLModelLoading& loading = loader;
    EXPECT_THROW(loading.loadModel("broken", MLComputeUnits::cpuOnly), Platform::CoreML::MLModelError);
}
