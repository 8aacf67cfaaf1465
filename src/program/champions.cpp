#include "program/champions.h"

#include <algorithm>
#include <array>

#include "base/text_between.h"

namespace pimsor {

namespace {

// clang-format off
constexpr std::array<Champion, kChampionCount> kChampions{{
    {"暗裔剑魔", "亚托克斯", "Aatrox"},  // 0
    {"星界游神", "巴德", "Bard"},  // 1
    {"首领之傲", "厄加特", "Urgot"},  // 2
    {"九尾妖狐", "阿狸", "Ahri"},  // 3
    {"暗影之拳", "阿卡丽", "Akali"},  // 4
    {"牛头酋长", "阿利斯塔", "Alistar"},  // 5
    {"殇之木乃伊", "阿木木", "Amumu"},  // 6
    {"黑暗之女", "安妮", "Annie"},  // 7
    {"寒冰射手", "艾希", "Ashe"},  // 8
    {"沙漠皇帝", "阿兹尔", "Azir"},  // 9
    {"蒸汽机器人", "布里茨", "Blitzcrank"},  // 10
    {"复仇焰魂", "布兰德", "Brand"},  // 11
    {"弗雷尔卓德之心", "布隆", "Braum"},  // 12
    {"皮城女警", "凯特琳", "Caitlyn"},  // 13
    {"魔蛇之拥", "卡西奥佩娅", "Cassiopeia"},  // 14
    {"虚空恐惧", "科加斯", "Chogath"},  // 15
    {"英勇投弹手", "库奇", "Corki"},  // 16
    {"诺克萨斯之手", "德莱厄斯", "Darius"},  // 17
    {"皎月女神", "黛安娜", "Diana"},  // 18
    {"荣耀行刑官", "德莱文", "Draven"},  // 19
    {"祖安狂人", "蒙多医生", "DrMundo"},  // 20
    {"蜘蛛女皇", "伊莉丝", "Elise"},  // 21
    {"寡妇制造者", "伊芙琳", "Evelynn"},  // 22
    {"探险家", "伊泽瑞尔", "Ezreal"},  // 23
    {"稻草人", "费德提克", "Fiddlesticks"},  // 24
    {"无双剑姬", "菲奥娜", "Fiora"},  // 25
    {"潮汐海灵", "菲兹", "Fizz"},  // 26
    {"哨兵之殇", "加里奥", "Galio"},  // 27
    {"海洋之灾", "普朗克", "Gangplank"},  // 28
    {"德玛西亚之力", "盖伦", "Garen"},  // 29
    {"迷失之牙", "纳尔", "Gnar"},  // 30
    {"酒桶", "古拉加斯", "Gragas"},  // 31
    {"法外狂徒", "格雷福斯", "Graves"},  // 32
    {"战争之影", "赫卡里姆", "Hecarim"},  // 33
    {"黑默丁格", "大发明家", "Heimerdinger"},  // 34
    {"刀锋意志", "艾瑞莉娅", "Irelia"},  // 35
    {"风暴之怒", "迦娜", "Janna"},  // 36
    {"德玛西亚皇子", "嘉文四世", "JarvanIV"},  // 37
    {"武器大师", "贾克斯", "Jax"},  // 38
    {"未来守护者", "杰斯", "Jayce"},  // 39
    {"暴走萝莉", "金克丝", "Jinx"},  // 40
    {"天启者", "卡尔玛", "Karma"},  // 41
    {"死亡颂唱者", "卡尔萨斯", "Karthus"},  // 42
    {"虚空行者", "卡萨丁", "Kassadin"},  // 43
    {"卡特琳娜", "不祥之刃", "Katarina"},  // 44
    {"审判天使", "凯尔", "Kayle"},  // 45
    {"狂暴之心", "凯南", "Kennen"},  // 46
    {"虚空掠夺者", "卡兹克", "Khazix"},  // 47
    {"深渊巨口", "克格莫", "KogMaw"},  // 48
    {"诡术妖姬", "乐芙兰", "Leblanc"},  // 49
    {"盲僧", "李青", "LeeSin"},  // 50
    {"曙光女神", "蕾欧娜", "Leona"},  // 51
    {"冰霜女巫", "丽桑卓", "Lissandra"},  // 52
    {"圣枪游侠", "卢锡安", "Lucian"},  // 53
    {"仙灵女巫", "璐璐", "Lulu"},  // 54
    {"光辉女郎", "拉克丝", "Lux"},  // 55
    {"熔岩巨兽", "墨菲特", "Malphite"},  // 56
    {"虚空先知", "玛尔扎哈", "Malzahar"},  // 57
    {"扭曲树精", "茂凯", "Maokai"},  // 58
    {"无极剑圣", "易", "MasterYi"},  // 59
    {"赏金猎人", "厄运小姐", "MissFortune"},  // 60
    {"齐天大圣", "孙悟空", "MonkeyKing"},  // 61
    {"金属大师", "莫德凯撒", "Mordekaiser"},  // 62
    {"堕落天使", "莫甘娜", "Morgana"},  // 63
    {"唤潮鲛姬", "娜美", "Nami"},  // 64
    {"沙漠死神", "内瑟斯", "Nasus"},  // 65
    {"深海泰坦", "诺提勒斯", "Nautilus"},  // 66
    {"狂野女猎手", "奈德丽", "Nidalee"},  // 67
    {"永恒梦魇", "魔腾", "Nocturne"},  // 68
    {"雪人骑士", "努努", "Nunu"},  // 69
    {"狂战士", "奥拉夫", "Olaf"},  // 70
    {"发条魔灵", "奥莉安娜", "Orianna"},  // 71
    {"战争之王", "潘森", "Pantheon"},  // 72
    {"钢铁大使", "波比", "Poppy"},  // 73
    {"披甲龙龟", "拉莫斯", "Rammus"},  // 74
    {"荒漠屠夫", "雷克顿", "Renekton"},  // 75
    {"傲之追猎者", "雷恩加尔", "Rengar"},  // 76
    {"放逐之刃", "锐雯", "Riven"},  // 77
    {"机械公敌", "兰博", "Rumble"},  // 78
    {"流浪法师", "瑞兹", "Ryze"},  // 79
    {"凛冬之怒", "瑟庄妮", "Sejuani"},  // 80
    {"恶魔小丑", "萨科", "Shaco"},  // 81
    {"暮光之眼", "慎", "Shen"},  // 82
    {"龙血武姬", "希瓦娜", "Shyvana"},  // 83
    {"炼金术士", "辛吉德", "Singed"},  // 84
    {"亡灵勇士", "赛恩", "Sion"},  // 85
    {"战争女神", "希维尔", "Sivir"},  // 86
    {"水晶先锋", "斯卡纳", "Skarner"},  // 87
    {"琴瑟仙女", "娑娜", "Sona"},  // 88
    {"众星之子", "索拉卡", "Soraka"},  // 89
    {"暗黑元首", "辛德拉", "Syndra"},  // 90
    {"策士统领", "斯维因", "Swain"},  // 91
    {"刀锋之影", "泰隆", "Talon"},  // 92
    {"宝石骑士", "塔里克", "Taric"},  // 93
    {"迅捷斥候", "提莫", "Teemo"},  // 94
    {"魂锁典狱长", "锤石", "Thresh"},  // 95
    {"麦林炮手", "崔丝塔娜", "Tristana"},  // 96
    {"巨魔之王", "特朗德尔", "Trundle"},  // 97
    {"蛮族之王", "泰达米尔", "Tryndamere"},  // 98
    {"卡牌大师", "崔斯特", "TwistedFate"},  // 99
    {"瘟疫之源", "图奇", "Twitch"},  // 100
    {"兽灵行者", "乌迪尔", "Udyr"},  // 101
    {"惩戒之箭", "韦鲁斯", "Varus"},  // 102
    {"暗夜猎手", "薇恩", "Vayne"},  // 103
    {"邪恶小法师 ", "维迦", "Veigar"},  // 104
    {"虚空之眼", "维克兹", "Velkoz"},  // 105
    {"皮城执法官", "蔚", "VI"},  // 106
    {"机械先驱", "维克托", "Viktor"},  // 107
    {"猩红收割者", "弗拉基米尔", "Vladimir"},  // 108
    {"雷霆咆哮", "沃利贝尔", "Volibear"},  // 109
    {"嗜血猎手", "沃里克", "Warwick"},  // 110
    {"远古巫灵", "泽拉斯", "Xerath"},  // 111
    {"德邦总管", "赵信", "XinZhao"},  // 112
    {"疾风剑豪", "亚索", "Yasuo"},  // 113
    {"掘墓者", "约里克", "Yorick"},  // 114
    {"生化魔人", "扎克", "Zac"},  // 115
    {"影流之主", "劫", "Zed"},  // 116
    {"爆破鬼才", "吉格斯", "Ziggs"},  // 117
    {"时光守护者", "基兰", "Zilean"},  // 118
    {"荆棘之兴", "婕拉", "Zyra"},  // 119
    {"复仇之矛", "卡莉丝塔", "Kalista"},  // 120
    {"时间刺客", "艾克", "Ekko"},  // 121
    {"永猎之子", "千珏", "Kindred"},  // 122
    {"德玛西亚之翼", "奎因", "Quinn"},  // 123
    {"虚空遁地兽", "雷克塞", "RekSai"},  // 124
    {"河流之王", "塔姆", "TahmKench"},  // 125
    {"海兽祭司", "俄洛伊", "Illaoi"},  // 126
}};
// clang-format on

// How well a field answers a search: lower is better, kNoMatch not at all.
constexpr int kNoMatch = 3;

int matchRank(std::string_view field, std::string_view search) {
  const int at = findMarker(field, search, 1, false);
  if (at == 0) return kNoMatch;
  if (at > 1) return 2;
  return search.size() == trim(field).size() ? 0 : 1;
}

// Searches compare program texts; the table is written in UTF-8.
struct SearchFields {
  std::array<std::array<Text, 3>, kChampionCount> of;
  SearchFields() {
    for (size_t i = 0; i < kChampions.size(); ++i)
      of[i] = {gbk(kChampions[i].caption), gbk(kChampions[i].spokenName), kChampions[i].identifier};
  }
};

}  // namespace

int findChampion(const Text& search) {
  static const SearchFields fields;
  const std::string_view wanted = trim(search);
  if (wanted.empty()) return 0;
  int best = -1, bestRank = kNoMatch;
  for (size_t i = 0; i < kChampions.size(); ++i) {
    for (const Text& field : fields.of[i]) {
      const int rank = matchRank(field, wanted);
      if (rank < bestRank) {
        best = static_cast<int>(i);
        bestRank = rank;
      }
    }
  }
  return best;
}

std::span<const Champion, kChampionCount> championTable() { return kChampions; }

std::vector<Text> championCaptions() {
  std::vector<Text> captions;
  captions.reserve(kChampions.size());
  for (const Champion& c : kChampions) captions.push_back(gbk(c.caption));
  return captions;
}

int championIndex(std::string_view identifier) {
  for (size_t i = 0; i < kChampions.size(); ++i)
    if (identifier == kChampions[i].identifier) return static_cast<int>(i);
  return -1;
}

Text championName(std::string_view identifier) {
  int index = championIndex(identifier);
  if (index < 0) return {};
  return gbk(trim(kChampions[static_cast<size_t>(index)].caption));
}

}  // namespace pimsor
