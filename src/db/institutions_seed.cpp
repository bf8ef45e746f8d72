#include "db/seed_data.hpp"

namespace tarnwick {

// One statement per institution; in a new database the rows get ids 1 to 149 in this order.
const char* const INSTITUTIONS_SEED_SCRIPT = R"sql(-- Institutions Seed Data
-- CN state_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国工商银行', 'ICBC', 'state_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国建设银行', 'CCB', 'state_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国农业银行', 'ABC', 'state_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国银行', 'BOC', 'state_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '交通银行', 'BoCom', 'state_bank', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国邮政储蓄银行', 'PSBC', 'state_bank', 6);
-- CN joint_stock_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '招商银行', 'CMB', 'joint_stock_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中信银行', 'CITIC', 'joint_stock_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '浦发银行', 'SPDB', 'joint_stock_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '兴业银行', 'CIB', 'joint_stock_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国光大银行', 'CEB', 'joint_stock_bank', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '华夏银行', 'HXB', 'joint_stock_bank', 6);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国民生银行', 'CMBC', 'joint_stock_bank', 7);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '广发银行', 'CGB', 'joint_stock_bank', 8);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '平安银行', 'PAB', 'joint_stock_bank', 9);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '浙商银行', 'CZB', 'joint_stock_bank', 10);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '恒丰银行', 'HFB', 'joint_stock_bank', 11);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '渤海银行', 'CBHB', 'joint_stock_bank', 12);
-- CN city_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '北京银行', 'BOB', 'city_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '上海银行', 'BOS', 'city_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '江苏银行', NULL, 'city_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '宁波银行', 'NBCB', 'city_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '南京银行', NULL, 'city_bank', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '杭州银行', NULL, 'city_bank', 6);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '成都银行', NULL, 'city_bank', 7);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '重庆银行', NULL, 'city_bank', 8);
-- CN private_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '微众银行', 'WeBank', 'private_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '网商银行', 'MYbank', 'private_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '新网银行', NULL, 'private_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '苏宁银行', NULL, 'private_bank', 4);
-- CN online_platform
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '支付宝', 'Alipay', 'online_platform', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '微信支付', 'WeChat Pay', 'online_platform', 2);
-- HK foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', 'HSBC 汇丰银行', 'HSBC', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '中银香港', 'BOCHK', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '渣打银行', 'SCBHK', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '恒生银行', 'HSB', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '东亚银行', 'BEA', 'foreign_bank', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '花旗银行香港', 'CitiHK', 'foreign_bank', 6);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '工银亚洲', 'ICBCAsia', 'foreign_bank', 7);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '招商永隆银行', 'CMBWLB', 'foreign_bank', 8);
-- MO foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('MO', '中国银行澳门分行', 'BOCMO', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('MO', '大丰银行', 'TFB', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('MO', '澳门国际银行', 'MIB', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('MO', '大西洋银行', 'BNU', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('MO', '工银澳门', 'ICBCMO', 'foreign_bank', 5);
-- TW foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '台湾银行', 'BOT', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '兆丰国际商业银行', 'MegaBank', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '合作金库银行', 'TCB', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '第一商业银行', 'FirstBank', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '华南商业银行', 'HNCB', 'foreign_bank', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '彰化商业银行', 'CHB', 'foreign_bank', 6);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '国泰世华银行', 'CathayBK', 'foreign_bank', 7);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('TW', '中国信托商业银行', 'CTBC', 'foreign_bank', 8);
-- US foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Bank of America', 'BofA', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Citibank', 'Citi', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'J.P. Morgan Chase', 'Chase', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Wells Fargo', 'WF', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Bank of New York Mellon', 'BNY', 'foreign_bank', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'East West Bank', 'EWB', 'foreign_bank', 6);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'U.S. Bank', 'USB', 'foreign_bank', 7);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'PNC Bank', 'PNC', 'foreign_bank', 8);
-- US online_platform
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'PayPal', 'PayPal', 'online_platform', 9);
-- CA foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Royal Bank of Canada', 'RBC', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'CIBC', 'CIBC', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'TD Canada Trust', 'TD', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Scotiabank', 'Scotiabank', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'BMO Bank of Montreal', 'BMO', 'foreign_bank', 5);
-- GB foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'HSBC Holdings', 'HSBC', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Barclays', 'Barclays', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Lloyds Banking Group', 'Lloyds', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'NatWest Group', 'NatWest', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Standard Chartered', 'StanChart', 'foreign_bank', 5);
-- AU foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('AU', 'Commonwealth Bank', 'CommBank', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('AU', 'Westpac', 'Westpac', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('AU', 'ANZ Bank', 'ANZ', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('AU', 'NAB', 'NAB', 'foreign_bank', 4);
-- SG foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'DBS Bank', 'DBS', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'OCBC Bank', 'OCBC', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'UOB', 'UOB', 'foreign_bank', 3);
-- JP foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'MUFG Bank', 'MUFG', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'SMBC', 'SMBC', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'Mizuho Bank', 'Mizuho', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'Resona Bank', 'Resona', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'Japan Post Bank', 'JPB', 'foreign_bank', 5);
-- KR foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('KR', 'KB Kookmin Bank', 'KB', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('KR', 'Shinhan Bank', 'Shinhan', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('KR', 'Hana Bank', 'Hana', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('KR', 'Woori Bank', 'Woori', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('KR', 'IBK', 'IBK', 'foreign_bank', 5);
-- NZ foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('NZ', 'ANZ New Zealand', 'ANZNZ', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('NZ', 'ASB Bank', 'ASB', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('NZ', 'BNZ', 'BNZ', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('NZ', 'Westpac New Zealand', 'WestpacNZ', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('NZ', 'Kiwibank', 'Kiwibank', 'foreign_bank', 5);
-- IE foreign_bank
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('IE', 'AIB', 'AIB', 'foreign_bank', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('IE', 'Bank of Ireland', 'BOI', 'foreign_bank', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('IE', 'Permanent TSB', 'PTSB', 'foreign_bank', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('IE', 'Ulster Bank', 'Ulster', 'foreign_bank', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('IE', 'KBC Ireland', 'KBCIE', 'foreign_bank', 5);
-- CN securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中信证券', 'CITICSec', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '华泰证券', 'Huatai', 'securities', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '国泰君安', 'GTJA', 'securities', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '海通证券', 'Haitong', 'securities', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '广发证券', 'GFSec', 'securities', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '招商证券', 'CMS', 'securities', 6);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中金公司', 'CICC', 'securities', 7);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '申万宏源', 'SWHY', 'securities', 8);
-- US securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Charles Schwab', 'Schwab', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Fidelity', 'Fidelity', 'securities', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Vanguard', 'Vanguard', 'securities', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'TD Ameritrade', 'TDA', 'securities', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'E*TRADE', 'ETRADE', 'securities', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Robinhood', 'Robinhood', 'securities', 6);
-- CA securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Questrade', 'Questrade', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Wealthsimple', 'Wealthsimple', 'securities', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'TD Direct Investing', 'TDDI', 'securities', 3);
-- GB securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Hargreaves Lansdown', 'HL', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Interactive Investor', 'II', 'securities', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'AJ Bell', 'AJBell', 'securities', 3);
-- HK securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '辉立证券', 'PhillipSec', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '耀才证券', 'BrightSmart', 'securities', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '富途证券', 'Futu', 'securities', 3);
-- SG securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'Phillip Securities', 'PhillipSG', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'DBS Vickers', 'DBSV', 'securities', 2);
-- JP securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'Nomura Securities', 'Nomura', 'securities', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('JP', 'Daiwa Securities', 'Daiwa', 'securities', 2);
-- KR securities
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('KR', 'Mirae Asset Securities', 'Mirae', 'securities', 1);
-- CN insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国人寿', 'ChinaLife', 'insurance', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国平安', 'PingAn', 'insurance', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '中国太保', 'CPIC', 'insurance', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '新华保险', 'NCI', 'insurance', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '泰康保险', 'Taikang', 'insurance', 5);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CN', '太平人寿', 'Taiping', 'insurance', 6);
-- US insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'MetLife', 'MetLife', 'insurance', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Prudential Financial', 'Prudential', 'insurance', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'New York Life', 'NYLife', 'insurance', 3);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'AIG', 'AIG', 'insurance', 4);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('US', 'Northwestern Mutual', 'NML', 'insurance', 5);
-- CA insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Manulife', 'Manulife', 'insurance', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Sun Life Financial', 'SunLife', 'insurance', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('CA', 'Canada Life', 'CanLife', 'insurance', 3);
-- GB insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Aviva', 'Aviva', 'insurance', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Legal & General', 'LandG', 'insurance', 2);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('GB', 'Prudential UK', 'PruUK', 'insurance', 3);
-- HK insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', 'AIA 友邦保险', 'AIA', 'insurance', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('HK', '保诚香港', 'PruHK', 'insurance', 2);
-- SG insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'Great Eastern', 'GELife', 'insurance', 1);
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('SG', 'NTUC Income', 'NTUCIncome', 'insurance', 2);
-- AU insurance
INSERT INTO institutions (country, name, short_name, category, sort_order) VALUES ('AU', 'AMP', 'AMP', 'insurance', 1);
)sql";

}  // namespace tarnwick
